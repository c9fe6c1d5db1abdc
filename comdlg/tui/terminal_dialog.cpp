#include "terminal_dialog.h"

#include "folder_watch.h"
#include "frame.h"
#include "keys.h"
#include "signals.h"
#include "terminal_modes.h"

#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <deque>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include <curses.h>
#include <fcntl.h>
#include <poll.h>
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

Frame draw(const DialogState &state)
{
    Frame frame = render(state);
    erase();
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

// What was read while a long read of a folder asked whether to stop.
struct Waiting {
    Keyboard keyboard;
    std::deque<Input> inputs;
};

bool is_escape(const Input &input)
{
    return input.kind == Input::act && input.event.action == Action::escape;
}

// Keeps the keys typed so far for after a read, up to an Esc; true when
// one came, to stop the read.
bool keep_keys_until_escape(Waiting &waiting)
{
    while (key_comes_within(0)) {
        waiting.inputs.push_back(read_input(waiting.keyboard));
        if (is_escape(waiting.inputs.back()))
            return true;
    }
    return false;
}

Interrupt interrupt_on_escape(Waiting &waiting)
{
    return [&waiting] { return keep_keys_until_escape(waiting); };
}

// Keeps the keys typed until the first read of the folder is done (done
// becomes readable); Esc, or the terminal going away, stops the read.
void keys_while_reading(int tty, int done, Waiting &waiting, std::atomic<bool> &stop)
{
    for (;;) {
        pollfd wait[2] = {{done, POLLIN, 0}, {tty, POLLIN, 0}};
        if (poll(wait, stop ? 1 : 2, -1) < 0)
            continue; // a signal
        if (wait[0].revents)
            return;
        if (wait[1].revents & POLLIN) {
            stop = keep_keys_until_escape(waiting);
        } else if (wait[1].revents) {
            waiting.inputs.push_back(Input{Input::act, Event{Action::escape, "", 0}});
            stop = true;
        }
    }
}

// Opens the dialog on a second thread while the screen is set up and keys
// are read: the folder's read does not wait for the terminal.
class Opening {
public:
    explicit Opening(const std::function<DialogState(Interrupt)> &open_state, DialogState &state)
    {
        if (pipe2(done_, O_CLOEXEC) != 0) {
            state = open_state({});
            return;
        }
        reader_ = std::thread([this, &open_state, &state] {
            state = open_state([this] { return stop_.load(); });
            state.interrupted = {}; // the flag goes with the opening; later reads get their own
            char end = 0;
            while (write(done_[1], &end, 1) < 0 && errno == EINTR)
                continue;
        });
    }
    ~Opening()
    {
        stop_ = true;
        finish();
    }
    // The keys typed during the read go to waiting.
    void finish(int tty, Waiting &waiting)
    {
        if (reader_.joinable())
            keys_while_reading(tty, done_[0], waiting, stop_);
        finish();
    }

private:
    void finish()
    {
        if (reader_.joinable())
            reader_.join();
        for (int &end : done_)
            if (end >= 0)
                close(std::exchange(end, -1));
    }
    std::atomic<bool> stop_{false};
    int done_[2] = {-1, -1};
    std::thread reader_;
};

bool hung_up(int tty)
{
    pollfd wait{tty, POLLIN, 0};
    return poll(&wait, 1, 0) == 1 && (wait.revents & (POLLHUP | POLLERR | POLLNVAL));
}

enum class Wake { key, folder_changed, hung_up };

// Sleeps until a key comes (a change of size counts), the folder shown
// changes or the terminal goes away. Without a watch the folder is looked at
// every second. Curses turns a change of size into a key only while it reads,
// hence the short reads in turn with the watch.
Wake wait_for_key(int tty, FolderWatch &watch)
{
    for (long long looked = now_ms();;) {
        if (key_comes_within(250))
            return Wake::key;
        if (hung_up(tty))
            return Wake::hung_up;
        if (drain(watch))
            return Wake::folder_changed;
        if (watch.fd < 0 && now_ms() - looked >= 1000) {
            watch.unnamed = true; // the folder's time tells
            return Wake::folder_changed;
        }
    }
}

bool changes_waiting(FolderWatch &watch)
{
    return drain(watch) || !watch.changed.empty() || watch.unnamed;
}

// Shows what the watch saw since the last look.
void show_changes(DialogState &state, FolderWatch &watch)
{
    Event changed{Action::folder_changed, "", 0};
    if (watch.unnamed)
        state.watched = false; // changes were missed: from now on the folder's time tells
    else
        changed.names = std::move(watch.changed);
    watch.changed.clear();
    watch.unnamed = false;
    apply(state, changed);
}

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
    delscreen(screen);
    if (sgr_requested)
        send(out, sgr_mouse_off);
}

Step run_loop(DialogState &state, Waiting &waiting, int tty, bool sgr_requested)
{
    FolderWatch watch = open_watch();
    apply(state, {Action::resize, "", 0, COLS, LINES});
    for (int reset_rows = -1;;) {
        if (LINES != reset_rows) {
            reset_rows = LINES;
            set_signal_strings(reset_string(reset_rows, sgr_requested), resume_string(sgr_requested));
        }
        Frame frame = draw(state);
        // After the frame and the keys typed during a read: watching a big folder takes a while.
        if (waiting.inputs.empty() && follow(watch, state.folder)) {
            state.watched = true;
            apply(state, {Action::folder_changed, "", 0}); // a change since the read shows in the folder's time
            continue;
        }
        Input input;
        if (!waiting.inputs.empty()) {
            input = waiting.inputs.front();
            waiting.inputs.pop_front();
        } else {
            // The time before the next key orders the rest of a long list, a step at a time.
            while (!key_comes_within(0) && do_some_work(state))
                continue;
            if (!key_comes_within(0)) {
                if (wait_for_key(tty, watch) == Wake::hung_up)
                    input = Input{Input::act, Event{Action::escape, "", 0}}; // no one is left to answer
            }
            if (input.kind == Input::nothing && changes_waiting(watch)) { // shown before the keys that follow them
                show_changes(state, watch);
                continue;
            }
            if (input.kind == Input::nothing)
                input = read_input(waiting.keyboard);
        }
        if (input.kind == Input::redraw)
            clearok(curscr, TRUE);
        if (input.kind == Input::click || input.kind == Input::double_click) {
            std::optional<Event> click = click_at(frame, input.row, input.column, input.kind == Input::double_click);
            if (!click)
                continue;
            input.event = *click;
        } else if (input.kind != Input::act) {
            continue;
        }
        Step step = apply(state, input.event);
        if (step.outcome != Outcome::stay) {
            close_watch(watch);
            return step;
        }
    }
}

} // namespace

TerminalResult run_on_terminal(const std::function<DialogState(Interrupt)> &open_state, DialogState &state,
                               std::string &chosen)
{
    int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return TerminalResult::no_terminal;
    FILE *out = fdopen(fd, "w");
    FILE *in = fdopen(fcntl(fd, F_DUPFD_CLOEXEC, 0), "r");
    // Curses needs the user's character set, and nothing else of the locale:
    // loading one category is quicker than loading all.
    std::string locale = std::setlocale(LC_CTYPE, nullptr);
    std::setlocale(LC_CTYPE, "");
    bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

    TerminalResult result = TerminalResult::no_terminal;
    termios saved;
    if (in && out && tcgetattr(fd, &saved) == 0 && can_place_cursor(fd)) {
        Opening opening(open_state, state);
        catch_terminal_signals(fd, saved);
        if (SCREEN *screen = newterm(nullptr, out, in)) {
            bool sgr_requested = start_screen(out);
            Waiting waiting{open_keyboard(), {}};
            opening.finish(fileno(in), waiting);
            state.interrupted = interrupt_on_escape(waiting); // later reads run here, between keys
            state.screen.utf8 = utf8;
            Step step = run_loop(state, waiting, fileno(in), sgr_requested);
            state.interrupted = {};
            end_screen(screen, out, sgr_requested);
            tcsetattr(fd, TCSANOW, &saved);
            result = step.outcome == Outcome::choose ? TerminalResult::chosen : TerminalResult::cancelled;
            chosen = step.path;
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
    return result;
}

} // namespace comdlg
