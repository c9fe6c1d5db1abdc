#include "terminal_dialog.h"

#include "bindings.h"
#include "frame.h"
#include "keys.h"
#include "layout.h"
#include "session.h"
#include "signals.h"
#include "terminal_modes.h"
#include "tunables.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <deque>
#include <optional>
#include <string>

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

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
Frame draw(const DialogState &state, bool whole)
{
    Frame frame = render(state);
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
class TerminalKeys : public Keys {
public:
    explicit TerminalKeys(int tty) : tty_(tty), keyboard_(open_keyboard()) {}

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
        return input;
    }
    int tty_;
    Keyboard keyboard_;
    std::deque<Input> kept_;
};

void send(FILE *out, const char *text)
{
    std::fputs(text, out);
    std::fflush(out);
}

// Curses' modes for the dialog; true when the SGR mouse had to be asked for.
bool start_screen(FILE *out)
{
    set_escdelay(key_gap_ms);
    cbreak();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    mousemask(BUTTON1_PRESSED | BUTTON4_PRESSED | BUTTON5_PRESSED, nullptr);
    mouseinterval(0);
    bool sgr_requested = needs_sgr_mouse_request();
    if (sgr_requested)
        send(out, sgr_mouse_on);
    return sgr_requested;
}

void end_screen(SCREEN *screen, FILE *out, bool sgr_requested)
{
    endwin();
    send(out, leave_blank_string().c_str());
    delscreen(screen);
    if (sgr_requested)
        send(out, sgr_mouse_off);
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

Step run_loop(DialogState &state, TerminalKeys &keys, bool sgr_requested)
{
    Following following;
    bool utf8 = state.screen.utf8;
    apply(state, resized(screen_of(COLS, LINES, utf8)));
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
        if (!keys.any_kept() && following.watch_shown(state))
            continue;
        Input input;
        if (!keys.any_kept()) {
            Following::Wake wake = following.between_keys(state, keys);
            if (wake == Following::Wake::changed)
                continue;
            if (wake == Following::Wake::hung_up)
                keys.keep_escape(); // no one is left to answer
        }
        keys.at(place_of(state));
        input = keys.next();
        after_key = true;
        std::optional<Event> event = event_of(input, frame, utf8);
        if (!event)
            continue;
        Step step = apply(state, *event);
        if (step.outcome == Outcome::stay)
            continue;
        keys.read_the_release();
        return step;
    }
}

// Why the dialog cannot be shown, for an answer that says so.
Answer unavailable(std::string reason)
{
    Answer answer;
    answer.reason = std::move(reason);
    return answer;
}

std::string no_terminal(const char *what)
{
    return std::string("no terminal: ") + what + ": " + std::strerror(errno);
}

} // namespace

Answer terminal_dialog(const Request &request, const Start &start, bool)
{
    int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return unavailable(no_terminal("cannot open /dev/tty"));
    FILE *out = fdopen(fd, "w");
    FILE *in = fdopen(fcntl(fd, F_DUPFD_CLOEXEC, 0), "r");
    // Curses needs the user's character set, and nothing else of the locale:
    // loading one category is quicker than loading all.
    std::string locale = std::setlocale(LC_CTYPE, nullptr);
    std::setlocale(LC_CTYPE, "");
    bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

    Answer answer;
    termios saved;
    if (!in || !out)
        answer.reason = no_terminal("cannot open /dev/tty");
    else if (tcgetattr(fd, &saved) != 0)
        answer.reason = no_terminal("/dev/tty");
    else
        answer.reason = why_no_cursor(fd);
    if (answer.reason.empty()) {
        Opening opening(request, start);
        catch_terminal_signals(fd, saved);
        if (SCREEN *screen = newterm(nullptr, out, in)) {
            send(out, make_room_string(LINES).c_str());
            bool sgr_requested = start_screen(out);
            TerminalKeys keys(fileno(in));
            DialogState state = opening.finish(keys);
            state.screen.utf8 = utf8;
            Step step = run_loop(state, keys, sgr_requested);
            end_screen(screen, out, sgr_requested);
            tcsetattr(fd, TCSANOW, &saved);
            answer.kind = step.outcome == Outcome::choose ? Answer::chosen : Answer::cancelled;
            answer.path = step.path;
            answer.filter = state.filter;
        } else {
            answer.reason = "no terminal: curses cannot start on this terminal";
        }
        release_terminal_signals();
    }
    std::setlocale(LC_CTYPE, locale.c_str());
    if (in)
        fclose(in);
    if (out)
        fclose(out);
    else
        close(fd);
    return answer;
}

} // namespace comdlg
