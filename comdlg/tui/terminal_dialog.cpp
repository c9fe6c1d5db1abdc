#include "terminal_dialog.h"

#include "frame.h"

#include <climits>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <optional>
#include <string>

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

namespace comdlg {

namespace {

const int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// What a signal handler needs to put the terminal back.
int tty_fd = -1;
termios tty_saved;
struct sigaction previous_actions[4];

void restore_terminal()
{
    endwin();
    tcsetattr(tty_fd, TCSANOW, &tty_saved);
}

void end_by_signal(int signal)
{
    restore_terminal();
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

void catch_ending_signals()
{
    struct sigaction action {};
    action.sa_handler = end_by_signal;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 4; ++i)
        sigaction(ending_signals[i], &action, &previous_actions[i]);
}

void release_ending_signals()
{
    for (int i = 0; i < 4; ++i)
        sigaction(ending_signals[i], &previous_actions[i], nullptr);
}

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

// The rest of a sequence after ESC, if the terminal sent one: what the
// terminal description did not name arrives as ESC and its bytes.
std::string pending_sequence()
{
    std::string sequence;
    nodelay(stdscr, TRUE);
    for (int c; (c = getch()) != ERR;) {
        sequence += static_cast<char>(c);
        if (sequence.size() > 1 && c >= 0x40 && c <= 0x7E)
            break;
    }
    nodelay(stdscr, FALSE);
    return sequence;
}

// A lone ESC cancels; Alt-Up goes to the parent; other sequences (Alt with
// a letter, keys the terminal description lacks) do nothing.
bool escape_key(Event &event)
{
    std::string sequence = pending_sequence();
    if (sequence.empty()) {
        event.action = Action::escape;
        return true;
    }
    event.action = Action::parent;
    return sequence == "[1;3A" || sequence == "\x1b[A" || sequence == "\x1bOA";
}

bool mouse_event(const Frame &frame, Event &event)
{
    MEVENT mouse;
    if (getmouse(&mouse) != OK)
        return false;
    if (mouse.bstate & BUTTON4_PRESSED) {
        event.action = Action::wheel_up;
        return true;
    }
    if (mouse.bstate & BUTTON5_PRESSED) {
        event.action = Action::wheel_down;
        return true;
    }
    if (!(mouse.bstate & (BUTTON1_CLICKED | BUTTON1_DOUBLE_CLICKED)))
        return false;
    std::optional<Event> click = click_at(frame, mouse.y, mouse.x, mouse.bstate & BUTTON1_DOUBLE_CLICKED);
    if (click)
        event = *click;
    return click.has_value();
}

bool key_event(const Frame &frame, int status, wint_t key, Event &event)
{
    const int alt_up = key_defined("kUP3"); // the screen's own code for Alt-Up, if it has one
    if (status == KEY_CODE_YES) {
        switch (key) {
        case KEY_UP: event.action = Action::up; return true;
        case KEY_DOWN: event.action = Action::down; return true;
        case KEY_PPAGE: event.action = Action::page_up; return true;
        case KEY_NPAGE: event.action = Action::page_down; return true;
        case KEY_HOME: event.action = Action::home; return true;
        case KEY_END: event.action = Action::end; return true;
        case KEY_LEFT: event.action = Action::left; return true;
        case KEY_RIGHT: event.action = Action::right; return true;
        case KEY_BTAB: event.action = Action::previous_part; return true;
        case KEY_ENTER: event.action = Action::enter; return true;
        case KEY_BACKSPACE: event.action = Action::backspace; return true;
        case KEY_DC: event.action = Action::erase; return true;
        case KEY_MOUSE: return mouse_event(frame, event);
        default:
            if (alt_up > 0 && static_cast<int>(key) == alt_up) {
                event.action = Action::parent;
                return true;
            }
            return false;
        }
    }
    switch (key) {
    case L'\t': event.action = Action::next_part; return true;
    case L'\r':
    case L'\n': event.action = Action::enter; return true;
    case 0x1b: return escape_key(event);
    case 0x7f: event.action = Action::backspace; return true;
    case 0x08: event.action = Action::toggle_hidden; return true;
    case 0x15: event.action = Action::clear_name; return true;
    default: break;
    }
    if (key < 0x20)
        return false;
    char bytes[MB_LEN_MAX];
    std::mbstate_t shift{};
    size_t length = std::wcrtomb(bytes, static_cast<wchar_t>(key), &shift);
    if (length == static_cast<size_t>(-1))
        return false;
    event = {Action::insert, std::string(bytes, length), 0};
    return true;
}

Step run_loop(DialogState &state)
{
    apply(state, {Action::resize, "", 0, COLS, LINES});
    for (;;) {
        Frame frame = draw(state);
        wint_t key;
        int status = get_wch(&key);
        Event event{Action::escape, "", 0};
        if (status == KEY_CODE_YES && key == KEY_RESIZE)
            event = {Action::resize, "", 0, COLS, LINES};
        else if (status == ERR || !key_event(frame, status, key, event))
            continue;
        Step step = apply(state, event);
        if (step.outcome != Outcome::stay)
            return step;
    }
}

} // namespace

TerminalResult run_on_terminal(DialogState &state, std::string &chosen)
{
    int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return TerminalResult::no_terminal;
    FILE *out = fdopen(fd, "w");
    FILE *in = fdopen(fcntl(fd, F_DUPFD_CLOEXEC, 0), "r");
    std::string locale = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "");
    state.screen.utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

    TerminalResult result = TerminalResult::no_terminal;
    tty_fd = fd;
    if (in && out && tcgetattr(fd, &tty_saved) == 0) {
        catch_ending_signals();
        if (SCREEN *screen = newterm(nullptr, out, in)) {
            set_escdelay(25);
            cbreak();
            noecho();
            nonl();
            keypad(stdscr, TRUE);
            mousemask(BUTTON1_CLICKED | BUTTON1_DOUBLE_CLICKED | BUTTON4_PRESSED | BUTTON5_PRESSED, nullptr);
            mouseinterval(200);
            Step step = run_loop(state);
            restore_terminal();
            delscreen(screen);
            result = step.outcome == Outcome::choose ? TerminalResult::chosen : TerminalResult::cancelled;
            chosen = step.path;
        }
        release_ending_signals();
    }
    tty_fd = -1;
    std::setlocale(LC_ALL, locale.c_str());
    if (in)
        fclose(in);
    if (out)
        fclose(out);
    else
        close(fd);
    return result;
}

} // namespace comdlg
