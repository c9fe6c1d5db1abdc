// The same-work floor of a first frame: read the folder (on a second thread
// while the terminal is set up), keep the folders and the files the filter
// takes, order only the rows the first screen shows, set the terminal up
// with the screen library and draw the dialog's rows once: the title, the
// folder, the list, its count, the boxes, the buttons and the help line; on
// a screen 100 columns wide or more, each row's size and date as well.
// Then it waits for a key and ends.
// Usage: floor_frame FOLDER SUFFIX TYPE (TYPE as the box shows the filter).
#include "floor.h"

#include <clocale>
#include <ctime>
#include <thread>

#include <curses.h>

namespace {

using namespace floor_work;

const int details_from = 100; // the width from which rows show size and date

// A size as `ls -h` prints it: 976, 1.0K, 12K, 3.4M.
std::string human_size(long long size)
{
    if (size < 1024)
        return std::to_string(size);
    double value = static_cast<double>(size);
    char text[16] = "";
    for (const char *unit = "KMGTPE"; *unit; ++unit) {
        value /= 1024;
        double up = value < 10 ? static_cast<double>(static_cast<long long>(value * 10 + 0.999999)) / 10
                               : static_cast<double>(static_cast<long long>(value + 0.999999));
        if (up < 1024) {
            std::snprintf(text, sizeof text, up < 10 ? "%.1f%c" : "%.0f%c", up, *unit);
            break;
        }
    }
    return text;
}

// "  name", its kind's marks as `ls -F` gives them ("@" a link, "/" a
// folder), and on a wide screen the size and the date at the right.
std::string list_row(int fd, const Names &names, const Names::Item &item, int width)
{
    std::string text = std::string("  ") + names.name(item) + (item.link ? "@" : "") + (item.folder ? "/" : "");
    if (width < details_from)
        return text;
    struct stat info;
    std::string size, when;
    if (fstatat(fd, names.name(item), &info, 0) == 0) {
        char date[32];
        tm local;
        localtime_r(&info.st_mtim.tv_sec, &local);
        strftime(date, sizeof date, "%Y-%m-%d %H:%M", &local);
        when = date;
        size = item.folder ? "" : human_size(static_cast<long long>(info.st_size));
    }
    text.resize(static_cast<size_t>(width) - 26, ' ');
    char columns[32];
    std::snprintf(columns, sizeof columns, "  %6s  %s", size.c_str(), when.c_str());
    return text + columns;
}

void draw(int fd, const char *folder, const std::string &type, const Names &names,
          const std::vector<Names::Item> &shown, size_t rows, bool up_row)
{
    int width = COLS, list_rows = LINES - 8;
    attron(A_REVERSE);
    mvaddstr(0, (width - 6) / 2, " Open ");
    attroff(A_REVERSE);
    mvaddnstr(1, 0, (std::string("Look in: ") + folder).c_str(), width);
    mvaddstr(2, 0, std::string(static_cast<size_t>(width), '-').c_str());
    int row = 3;
    if (up_row)
        mvaddstr(row++, 0, "  ..");
    for (size_t k = 0; k < rows; ++k)
        mvaddnstr(row++, 0, list_row(fd, names, shown[k], width).c_str(), width);
    if (shown.empty() && !up_row)
        mvaddstr(3, 0, "  (nothing here)");
    std::string foot = "-- " + with_commas(shown.size()) + " of " + with_commas(names.all) + " shown, " + type + " ";
    foot.resize(static_cast<size_t>(width), '-');
    mvaddnstr(3 + list_rows, 0, foot.c_str(), width);
    std::string field(static_cast<size_t>(width) - 18, ' ');
    mvaddstr(4 + list_rows, 0, ("File name:     [" + field + "]").c_str());
    std::string type_box = type;
    type_box.resize(field.size() - 2, ' ');
    mvaddstr(5 + list_rows, 0, ("Files of type: [" + type_box + " v]").c_str());
    mvaddstr(6 + list_rows, 15, "[ Open ]  [ Cancel ]");
    mvaddnstr(7 + list_rows, 0, "Enter: open  Bksp: up  ^T: complete  ^D: dot-files  F1: keys  Esc: cancel", width);
    move(4 + list_rows, 16); // the cursor in the name box
    refresh();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    const char *folder = argv[1];
    std::string suffix = argv[2], type = argv[3];
    int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 1;
    Names names;
    bool was_read = false;
    std::thread reader([&] { was_read = read_names(fd, suffix, names); });

    int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    FILE *out = tty < 0 ? nullptr : fdopen(tty, "w");
    FILE *in = tty < 0 ? nullptr : fdopen(fcntl(tty, F_DUPFD_CLOEXEC, 0), "r");
    std::setlocale(LC_CTYPE, ""); // the user's character set, for the names
    SCREEN *screen = in && out ? newterm(nullptr, out, in) : nullptr;
    reader.join();
    if (!screen || !was_read)
        return 1;
    cbreak();
    noecho();
    nonl();
    keypad(stdscr, TRUE);

    bool up_row = std::strcmp(folder, "/") != 0;
    size_t rows = std::min(static_cast<size_t>(LINES - 8 - up_row), names.items.size());
    order_first(names, names.items, rows);
    draw(fd, folder, type, names, names.items, rows, up_row);
    getch();
    endwin();
    delscreen(screen);
    return 0;
}
