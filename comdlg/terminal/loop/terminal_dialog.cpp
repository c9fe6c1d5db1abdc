#include "terminal/loop/terminal_dialog.h"

#include "terminal/browse/model.h"
#include "terminal/browse/view.h"
#include "terminal/disk/folder_reads.h"
#include "terminal/disk/following.h"
#include "terminal/disk/worker.h"
#include "terminal/draw/bindings.h"
#include "terminal/draw/frame.h"
#include "terminal/draw/screen_size.h"
#include "terminal/tty/clock.h"
#include "terminal/tty/keys.h"
#include "terminal/tty/signals.h"
#include "terminal/tty/terminal.h"
#include "terminal/tty/terminal_modes.h"
#include "terminal/tunables.h"

#include <algorithm>
#include <csignal>
#include <deque>
#include <optional>
#include <string>

#include <poll.h>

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
Frame draw(const DialogView &view, bool whole)
{
    Frame frame = render(view);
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

bool is_escape(const Input &input)
{
    return input.kind == Input::act && input.event.action == Action::escape;
}

Input escape()
{
    Input input;
    input.kind = Input::act;
    input.event = key(Action::escape);
    return input;
}

bool hang_up_in(short revents)
{
    return revents & (POLLHUP | POLLERR | POLLNVAL);
}

// The one loop: it waits in one place (the terminal, the folder's watch and
// the workers together) and applies each event once, in handle(). While a
// read is asked and not answered, the keys typed wait for its answer; an
// Esc among them, or the terminal going away, gives the read up.
class Loop {
public:
    Loop(TerminalDialogState &state, const Terminal &terminal, Worker &reader, Worker &watcher, FolderReads &reads,
         Following &following)
        : state_(state), terminal_(terminal), reader_(reader), watcher_(watcher), reads_(reads), following_(following),
          keyboard_(open_key_decoder())
    {
    }

    TerminalStep run()
    {
        if (std::optional<TerminalStep> end = handle(resized(screen_of(COLS, LINES, terminal_.utf8()))))
            return *end;
        for (int reset_rows = -1;;) {
            if (LINES != reset_rows) {
                reset_rows = LINES;
                set_signal_strings(reset_string(reset_rows, terminal_.sgr_requested()),
                                   resume_string(terminal_.sgr_requested()));
            }
            draw_if_due();
            if (std::optional<TerminalStep> end = next()) {
                read_the_release(keyboard_);
                return *end;
            }
        }
    }

private:
    // The one place an event is applied; the disk work its step asks is
    // started here (a read) or done at once (a screenful of details).
    std::optional<TerminalStep> handle(const Event &event)
    {
        TerminalStep step = apply(state_, event);
        changed_ = changed_ || event.action != Action::order_more;
        if (step.outcome != TerminalOutcome::stay)
            return step;
        if (step.read)
            reads_.start(std::move(*step.read), now_ms());
        if (!step.look_at.empty())
            return handle(look_at(step.look_at));
        return std::nullopt;
    }

    std::optional<TerminalStep> handle_input(Input &input)
    {
        after_key_ = true;
        if (std::optional<Event> event = event_of(input, frame_, terminal_.utf8()))
            return handle(*event);
        changed_ = true; // a redraw asked, or a key that does nothing: the frame is drawn whole
        return std::nullopt;
    }

    // A frame once something changed; while another folder is read, not
    // before the read takes long, and then again as the names read add up.
    // The folder shown read again is drawn at once: the key is seen to act.
    void draw_if_due()
    {
        bool reading = reads_.pending();
        bool long_read = reading && now_ms() - reads_.started_ms() >= long_work_ms;
        if (reading && !long_read && !shown_while_read(state_))
            return;
        if (!changed_ && !long_read)
            return;
        DialogView view = view_of(state_);
        if (long_read)
            view.names_read = reads_.names_read();
        // Another program may write on the terminal while the dialog is up
        // (tee's copy of a report, say), and curses cannot know it: the frame
        // after a key is drawn whole, so nothing of that stays; keys that come
        // faster (one held down) are drawn whole only so often.
        bool whole = after_key_ && now_ms() - whole_at_ >= whole_frame_ms;
        frame_ = draw(view, whole);
        if (whole)
            whole_at_ = now_ms();
        after_key_ = changed_ = false;
    }

    // The next thing to do: a key kept, a step of ordering, or what the one wait brings.
    std::optional<TerminalStep> next()
    {
        bool reading = reads_.pending();
        if (!reading && !kept_.empty()) {
            Input input = kept_.front();
            kept_.pop_front();
            return handle_input(input);
        }
        if (!reading) {
            if (std::optional<Event> set_up = following_.set_up())
                return handle(*set_up);
            following_.watch(state_.folder.path);
            // The time before the next key orders the rest of a long list, a step at a time.
            if (rows_left_to_order(state_) && !key_comes_within(0))
                return handle(key(Action::order_more));
        }
        return wait();
    }

    std::optional<TerminalStep> wait()
    {
        long long now = now_ms();
        bool reading = reads_.pending();
        int timeout = reading ? static_cast<int>(std::max<long long>(
                                    1, std::min<long long>(long_work_ms, reads_.started_ms() + long_work_ms - now)))
                              : following_.wait_ms(now);
        if (reading && now - reads_.started_ms() >= long_work_ms)
            timeout = long_work_ms; // the count in the foot moves on
        // Keys typed after Enter stay in the terminal while its lookup is
        // quick: they follow its answer, into the wait between passes too
        // when it chooses a file. A lookup that takes long takes Esc.
        bool keys_wait = reading && reads_.looking_up() && now - reads_.started_ms() < long_work_ms;
        pollfd fds[4] = {{keys_wait ? -1 : terminal_.input_fd(), POLLIN, 0}, {reader_.done_fd(), POLLIN, 0},
                         {-1, POLLIN, 0}, {watcher_.done_fd(), POLLIN, 0}};
        if (!reading)
            fds[2].fd = following_.fd();
        // Curses may hold a key read already; the terminal's fd would not tell.
        bool key_held = !keys_wait && key_comes_within(0);
        if (!key_held && poll(fds, 4, timeout) < 0)
            return std::nullopt; // a signal: a change of size comes as a key
        if (fds[3].revents & POLLIN)
            watcher_.take_done(); // a watch set up: next() takes it
        if (fds[1].revents & POLLIN) {
            reader_.take_done();
            if (std::optional<Event> answer = reads_.answer())
                return handle(*answer);
        }
        if (!key_held && hang_up_in(fds[0].revents))
            return take(escape()); // no one is left to answer
        // A change on disk seen with a key came first: the key acts on the folder as it is now.
        if (fds[2].revents & POLLIN)
            if (std::optional<Event> changed = following_.changes())
                return handle(*changed);
        if (key_held || (fds[0].revents & POLLIN) || (!keys_wait && key_comes_within(0))) {
            keyboard_.place = place_of(state_.focus, state_.types.open, state_.name.text.empty());
            Input input = read_input(keyboard_);
            return take(input);
        }
        if (reading)
            return std::nullopt;
        if (std::optional<Event> look = following_.look_again(now_ms()))
            return handle(*look);
        return std::nullopt;
    }

    // An input now, or kept while a read is asked; an Esc gives the read up.
    std::optional<TerminalStep> take(Input input)
    {
        if (!reads_.pending())
            return handle_input(input);
        if (is_escape(input))
            reads_.stop();
        kept_.push_back(input);
        return std::nullopt;
    }

    TerminalDialogState &state_;
    const Terminal &terminal_;
    Worker &reader_, &watcher_;
    FolderReads &reads_;
    Following &following_;
    KeyDecoder keyboard_;
    std::deque<Input> kept_; // typed while a read was asked
    Frame frame_;            // the last drawn, for clicks
    bool changed_ = true, after_key_ = false;
    long long whole_at_ = now_ms() - whole_frame_ms; // when a frame was last sent whole
};

// The dialog on the terminal; gone tells that the terminal went away.
Answer show_on_terminal(const Request &request, const Start &start, bool &gone)
{
    // Two threads of disk work: reads and Enter's lookups, and the watch's
    // set-up, which takes long in a big folder (the kernel marks each name
    // it holds) and so keeps no read or lookup waiting.
    Worker reader, watcher;
    FolderReads reads(reader);
    Following following(watcher);
    TerminalDialogState state;
    TerminalStep first = start_terminal_dialog(state, request, start);
    // The first read waits for nothing of the terminal: loading its
    // description and starting curses go on beside it.
    reads.start(std::move(*first.read), now_ms());
    Terminal terminal;
    gone = terminal.gone();
    if (!terminal.unavailable().empty())
        return unavailable(terminal.unavailable());
    if (!terminal.start()) {
        gone = terminal.gone();
        return unavailable(terminal.unavailable());
    }
    Loop loop(state, terminal, reader, watcher, reads, following);
    TerminalStep step = loop.run();
    if (step.outcome == TerminalOutcome::choose)
        return chosen(step.path, state.types.offered.pair);
    gone = terminal.gone();
    return cancelled();
}

} // namespace

// A terminal that went away hung up, with the dialog up or between passes:
// once it is given back, the run ends as SIGHUP ends it, or, where SIGHUP
// is ignored, as a cancel. Never a failure: no one is left to read one.
Answer terminal_dialog(const Request &request, const Start &start, bool)
{
    bool gone = false;
    Answer answer = show_on_terminal(request, start, gone);
    if (!gone)
        return answer;
    std::raise(SIGHUP);
    return cancelled();
}

} // namespace comdlg
