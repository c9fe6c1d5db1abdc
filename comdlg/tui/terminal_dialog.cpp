#include "terminal_dialog.h"

#include "frame.h"

#include <climits>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cwchar>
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

// One code point of valid UTF-8 (the frame holds nothing else).
char32_t next_code_point(const std::string &text, size_t &at)
{
    unsigned char lead = text[at];
    size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length && at + i < text.size(); ++i)
        code = code << 6 | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    at += length;
    return code;
}

// Draws one line, clipped to the screen's width by the cells it takes.
void draw_line(int row, const FrameLine &line, bool utf8)
{
    move(row, 0);
    int column = 0;
    size_t index = 0;
    for (size_t at = 0; at < line.text.size(); ++index) {
        char32_t code = next_code_point(line.text, at);
        wchar_t shown = utf8 || code < 0x80 ? static_cast<wchar_t>(code) : L'?';
        int cells = wcwidth(shown);
        if (cells < 0)
            shown = L'?', cells = 1;
        if (column + cells > COLS)
            break;
        bool reverse = index >= line.reverse_from && index < line.reverse_to;
        cchar_t cell;
        wchar_t text[2] = {shown, L'\0'};
        setcchar(&cell, text, reverse ? A_REVERSE : A_NORMAL, 0, nullptr);
        mvadd_wch(row, column, &cell);
        column += cells;
    }
}

void draw(const DialogState &state, bool utf8)
{
    Frame frame = render(state, COLS, LINES);
    erase();
    for (size_t row = 0; row < frame.lines.size() && static_cast<int>(row) < LINES; ++row)
        draw_line(static_cast<int>(row), frame.lines[row], utf8);
    if (frame.cursor_row >= 0) {
        curs_set(1);
        move(frame.cursor_row, frame.cursor_column);
    } else {
        curs_set(0);
    }
    refresh();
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

bool mouse_event(Event &event)
{
    MEVENT mouse;
    if (getmouse(&mouse) != OK)
        return false;
    const int list_top = 3;
    if (mouse.bstate & BUTTON4_PRESSED)
        event.action = Action::wheel_up;
    else if (mouse.bstate & BUTTON5_PRESSED)
        event.action = Action::wheel_down;
    else if ((mouse.bstate & (BUTTON1_CLICKED | BUTTON1_DOUBLE_CLICKED)) && mouse.y >= list_top &&
             static_cast<size_t>(mouse.y - list_top) < list_rows_for(LINES))
        event = {mouse.bstate & BUTTON1_DOUBLE_CLICKED ? Action::double_click : Action::click, "",
                 static_cast<size_t>(mouse.y - list_top)};
    else
        return false;
    return true;
}

bool key_event(int status, wint_t key, Event &event)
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
        case KEY_MOUSE: return mouse_event(event);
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

Step run_loop(DialogState &state, bool utf8)
{
    for (;;) {
        state.list_rows = list_rows_for(LINES);
        draw(state, utf8);
        wint_t key;
        int status = get_wch(&key);
        Event event{Action::escape, "", 0};
        if (status == ERR || (status == KEY_CODE_YES && key == KEY_RESIZE) || !key_event(status, key, event))
            continue;
        bool too_small = COLS < min_width || LINES < min_height;
        if (too_small && event.action != Action::escape)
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
    bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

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
            Step step = run_loop(state, utf8);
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
