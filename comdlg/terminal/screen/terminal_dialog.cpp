#include "terminal/screen/terminal_dialog.h"

#include "terminal/screen/bindings.h"
#include "terminal/screen/frame.h"
#include "terminal/screen/keys.h"
#include "terminal/screen/layout.h"
#include "terminal/browse/session.h"
#include "terminal/screen/signals.h"
#include "terminal/screen/terminal.h"
#include "terminal/screen/terminal_modes.h"
#include "terminal/tunables.h"

#include <deque>
#include <optional>
#include <string>

#include <curses.h>

namespace comdlg {

namespace {

// Draws one line; the frame fits it to the screen's width.
void draw_line(int row, const FrameLine &line)
{
    const std::string &text = line.text;
    mvaddnstr(row, 0, text.c_str(), static_cast<int>(line.reverse_from));
    attron(A_REVERSE);
    addnstr(text.c_str() + line.reverse_from, static_cast<int>(line.reverse_to - line.reverse_from));
    attroff(A_REVERSE);
    addstr(text.c_str() + line.reverse_to);
}

// Draws the frame; whole, every cell is sent again, whatever curses thinks
// the terminal shows.
Frame draw(const TerminalDialogState &state, bool whole)
{
    Frame frame = render(view_of(state));
    erase();
    if (whole)
        redrawwin(stdscr);
    for (size_t row = 0; row < frame.lines.size() && static_cast<int>(row) < LINES; ++row)
        draw_line(static_cast<int>(row), frame.lines[row]);
    if (frame.cursor_row >= 0) {
        curs_set(1);
        move(frame.cursor_row, frame.cursor_column);
    } else {
        curs_set(0);
    }
    refresh();
    return frame;
}

// The keys as the browsing side asks for them; what it has them keep waits
// here for the loop.
class TtyKeys : public KeySource {
public:
    explicit TtyKeys(int tty) : tty_(tty), keyboard_(open_key_decoder()) {}

    int fd() const override { return tty_; }
    bool comes_within(int ms) override { return key_comes_within(ms); }
    bool keep_waiting() override
    {
        while (key_comes_within(0)) {
            kept_.push_back(read_input(keyboard_));
            if (is_escape(kept_.back()))
                return true;
        }
        return false;
    }
    void keep_escape() override { kept_.push_back(escape()); }
    // Where the dialog is, for the keys that depend on it.
    void at(unsigned place) { keyboard_.place = place; }
    // Before the terminal is given back.
    void read_the_release() { comdlg::read_the_release(keyboard_); }

    bool any_kept() const { return !kept_.empty(); }
    // The next key: one kept, or one read now.
    Input next()
    {
        if (kept_.empty())
            return read_input(keyboard_);
        Input input = kept_.front();
        kept_.pop_front();
        return input;
    }

private:
    static bool is_escape(const Input &input) { return input.kind == Input::act && input.event.action == Action::escape; }
    static Input escape()
    {
        Input input;
        input.kind = Input::act;
        input.event = key(Action::escape);
        return input;
    }
    int tty_;
    KeyDecoder keyboard_;
    std::deque<Input> kept_;
};

// The event an input stands for, if any.
std::optional<Event> event_of(Input &input, const Frame &frame, bool utf8)
{
    switch (input.kind) {
    case Input::act: return input.event;
    case Input::click:
    case Input::double_click: return click_at(frame, input.row, input.column, input.kind == Input::double_click);
    case Input::resize: return resized(screen_of(COLS, LINES, utf8));
    case Input::redraw: clearok(curscr, TRUE); return std::nullopt;
    case Input::nothing: return std::nullopt;
    }
    return std::nullopt;
}

// Applies an event, the one place that does; a long read it starts gives
// up at an Esc typed meanwhile, and the other keys typed wait their turn.
TerminalStep apply_keeping_keys(TerminalDialogState &state, const Event &event, TtyKeys &keys,
                                KeptKeysWorker &worker)
{
    TerminalStep step;
    state.folder.stop.reset();
    worker.start([&] { step = apply(state, event); }, state.folder.stop);
    worker.finish(keys, work_alone_ms);
    return step;
}

TerminalStep run_loop(TerminalDialogState &state, TtyKeys &keys, bool sgr_requested)
{
    Following following;
    KeptKeysWorker worker;
    bool utf8 = state.screen.utf8;
    apply_keeping_keys(state, resized(screen_of(COLS, LINES, utf8)), keys, worker);
    bool after_key = false;
    for (int reset_rows = -1;;) {
        if (LINES != reset_rows) {
            reset_rows = LINES;
            set_signal_strings(reset_string(reset_rows, sgr_requested), resume_string(sgr_requested));
        }
        // Another program may write on the terminal while the dialog is up
        // (tee's copy of a report, say), and curses cannot know it: the frame
        // after a key is drawn whole, so nothing of that stays.
        Frame frame = draw(state, after_key);
        after_key = false;
        // After the frame and the keys typed during a read: watching a big folder takes a while.
        if (!keys.any_kept()) {
            if (std::optional<Event> change = following.watch_shown(state.folder.path)) {
                apply_keeping_keys(state, *change, keys, worker);
                continue;
            }
        }
        Input input;
        if (!keys.any_kept()) {
            Following::Woken woken = following.between_keys(state, keys);
            if (woken.wake == Following::Wake::changed) {
                apply_keeping_keys(state, woken.change, keys, worker);
                continue;
            }
            if (woken.wake == Following::Wake::hung_up)
                keys.keep_escape(); // no one is left to answer
        }
        keys.at(place_of(state.focus, state.types.open, state.name.text.empty()));
        input = keys.next();
        after_key = true;
        std::optional<Event> event = event_of(input, frame, utf8);
        if (!event)
            continue;
        TerminalStep step = apply_keeping_keys(state, *event, keys, worker);
        if (step.outcome == TerminalOutcome::stay)
            continue;
        keys.read_the_release();
        return step;
    }
}

} // namespace

Answer terminal_dialog(const Request &request, const Start &start, bool)
{
    Terminal terminal;
    if (!terminal.unavailable().empty())
        return unavailable(terminal.unavailable());
    Opening opening(request, start);
    if (!terminal.start())
        return unavailable(terminal.unavailable());
    TtyKeys keys(terminal.input_fd());
    TerminalDialogState state = opening.finish(keys);
    state.screen.utf8 = terminal.utf8();
    TerminalStep step = run_loop(state, keys, terminal.sgr_requested());
    if (step.outcome == TerminalOutcome::choose)
        return chosen(step.path, state.types.offered.pair);
    return cancelled();
}

} // namespace comdlg
