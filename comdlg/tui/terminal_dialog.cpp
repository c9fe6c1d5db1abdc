#include "terminal_dialog.h"

#include "frame.h"
#include "keys.h"
#include "signals.h"
#include "terminal_modes.h"

#include <clocale>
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

// A click on a row of the list, as the event the dialog takes.
bool list_click(const Input &input, Event &event)
{
    const int list_top = 3;
    if (input.row < list_top || static_cast<size_t>(input.row - list_top) >= list_rows_for(LINES))
        return false;
    event = {input.kind == Input::double_click ? Action::double_click : Action::click, "",
             static_cast<size_t>(input.row - list_top)};
    return true;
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
    mousemask(BUTTON1_CLICKED | BUTTON1_DOUBLE_CLICKED | BUTTON4_PRESSED | BUTTON5_PRESSED, nullptr);
    mouseinterval(click_interval_ms);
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

Step run_loop(DialogState &state, bool utf8, bool sgr_requested)
{
    Keyboard keyboard = open_keyboard();
    for (int reset_rows = -1;;) {
        if (LINES != reset_rows) {
            reset_rows = LINES;
            set_signal_strings(reset_string(reset_rows, sgr_requested), resume_string(sgr_requested));
        }
        state.list_rows = list_rows_for(LINES);
        draw(state, utf8);
        Input input = read_input(keyboard);
        Event event = input.event;
        if (input.kind == Input::nothing || (input.kind != Input::act && !list_click(input, event)))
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
    termios saved;
    if (in && out && tcgetattr(fd, &saved) == 0 && can_place_cursor(fd)) {
        catch_terminal_signals(fd, saved);
        if (SCREEN *screen = newterm(nullptr, out, in)) {
            bool sgr_requested = start_screen(out);
            Step step = run_loop(state, utf8, sgr_requested);
            end_screen(screen, out, sgr_requested);
            tcsetattr(fd, TCSANOW, &saved);
            result = step.outcome == Outcome::choose ? TerminalResult::chosen : TerminalResult::cancelled;
            chosen = step.path;
        }
        release_terminal_signals();
    }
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
