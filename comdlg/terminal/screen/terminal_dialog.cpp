#include "terminal/screen/terminal_dialog.h"

#include "terminal/screen/bindings.h"
#include "terminal/screen/clock.h"
#include "terminal/screen/following.h"
#include "terminal/screen/frame.h"
#include "terminal/screen/keys.h"
#include "terminal/screen/screen_size.h"
#include "terminal/screen/long_work.h"
#include "terminal/browse/model.h"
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

// The folders the dialog reads, each on the second thread: the first while
// the terminal is set up, the others while the keys typed are kept; an Esc
// among them gives the read up, and the other keys wait their turn.
class FolderReads {
public:
    explicit FolderReads(LongWork &work) : work_(work) {}
    // The first read, started before there are keys to keep.
    void read_ahead(const std::string &path)
    {
        start(path);
        ahead_ = path;
    }
    std::shared_ptr<const Folder> read(const std::string &path, KeySource &keys)
    {
        bool ahead = ahead_ && *ahead_ == path;
        if (ahead_ && !ahead)
            work_.finish(keys, 0);
        if (!ahead)
            start(path);
        ahead_.reset();
        work_.finish(keys, ahead ? 0 : work_alone_ms);
        return std::move(folder_);
    }

private:
    // Each read its own stop: an Esc that gave one up gives up no later one.
    void start(const std::string &path)
    {
        StopToken stop;
        work_.start([this, path, stop] { folder_ = read_folder(path, stop.interrupt()); }, stop);
    }
    LongWork &work_;
    std::shared_ptr<const Folder> folder_; // the work's, until finish returns
    std::optional<std::string> ahead_;
};

TerminalStep run_loop(TerminalDialogState &state, TtyKeys &keys, LongWork &work, bool utf8, bool sgr_requested)
{
    Following following(work);
    apply(state, resized(screen_of(COLS, LINES, utf8)));
    bool after_key = false;
    long long whole_at = now_ms() - whole_frame_ms; // when a frame was last sent whole
    for (int reset_rows = -1;;) {
        if (LINES != reset_rows) {
            reset_rows = LINES;
            set_signal_strings(reset_string(reset_rows, sgr_requested), resume_string(sgr_requested));
        }
        // Another program may write on the terminal while the dialog is up
        // (tee's copy of a report, say), and curses cannot know it: the frame
        // after a key is drawn whole, so nothing of that stays; keys that come
        // faster (one held down) are drawn whole only so often.
        bool whole = after_key && now_ms() - whole_at >= whole_frame_ms;
        Frame frame = draw(state, whole);
        if (whole)
            whole_at = now_ms();
        after_key = false;
        // After the frame and the keys typed during a read: watching a big folder takes a while.
        if (!keys.any_kept()) {
            if (std::optional<Event> change = following.start_watching(state.folder.path)) {
                apply(state, *change);
                continue;
            }
            // The time before the next key orders the rest of a long list, a step at a time.
            while (rows_left_to_order(state) && !keys.comes_within(0))
                apply(state, key(Action::order_more));
            Following::Woken woken = following.wait(keys);
            if (woken.wake == Following::Wake::changed) {
                apply(state, woken.change);
                continue;
            }
            if (woken.wake == Following::Wake::hung_up)
                keys.keep_escape(); // no one is left to answer
        }
        keys.at(place_of(state.focus, state.types.open, state.name.text.empty()));
        Input input = keys.next();
        after_key = true;
        std::optional<Event> event = event_of(input, frame, utf8);
        if (!event)
            continue;
        TerminalStep step = apply(state, *event);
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
    LongWork work; // the one second thread
    FolderReads reads(work);
    reads.read_ahead(start.folder); // the first read does not wait for the terminal
    if (!terminal.start())
        return unavailable(terminal.unavailable());
    TtyKeys keys(terminal.input_fd());
    TerminalDialogState state =
        start_terminal_dialog(request, start, [&](const std::string &path) { return reads.read(path, keys); });
    TerminalStep step = run_loop(state, keys, work, terminal.utf8(), terminal.sgr_requested());
    if (step.outcome == TerminalOutcome::choose)
        return chosen(step.path, state.types.offered.pair);
    return cancelled();
}

} // namespace comdlg
