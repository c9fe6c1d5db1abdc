#include "frame.h"

#include "printable.h"

#include <algorithm>

namespace comdlg {

namespace {

size_t code_points(const std::string &text)
{
    return std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

// The text cut or padded to width code points.
std::string fit(const std::string &text, size_t width)
{
    std::string fitted;
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        bool starts = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        if (starts && count++ == width)
            break;
        fitted += text[i];
    }
    return fitted + std::string(width - std::min(width, code_points(fitted)), ' ');
}

// A field "[text  ]" of the given width, its text's tail kept in view.
std::string field(const std::string &text, size_t width)
{
    return "[" + fit(text, width - 2) + "]";
}

FrameLine line(std::string text, size_t width)
{
    return {fit(text, width), 0, 0};
}

FrameLine reversed(std::string text, size_t width, bool on, size_t from = 0, size_t to = 0)
{
    FrameLine l = line(std::move(text), width);
    if (on) {
        l.reverse_from = from;
        l.reverse_to = to ? to : width;
    }
    return l;
}

std::string list_row(const DialogState &state, size_t index)
{
    const Entry &entry = state.listing.entries[index];
    bool selected = state.list_has_selection && index == state.selected;
    return std::string(selected ? "> " : "  ") + printable(entry.name) + (entry.folder ? "/" : "");
}

Frame too_small(int width, int height)
{
    Frame frame;
    const char *texts[] = {"Terminal too small for the dialog", "(needs 40x12). Esc cancels."};
    for (int row = 0; row < height && row < 2; ++row)
        frame.lines.push_back(line(texts[row], width));
    return frame;
}

} // namespace

size_t list_rows_for(int height)
{
    return height > 8 ? height - 8 : 1;
}

Frame render(const DialogState &state, int width, int height)
{
    if (width < min_width || height < min_height)
        return too_small(std::max(width, 0), std::max(height, 0));
    size_t w = width;
    Frame frame;
    auto &lines = frame.lines;
    size_t title_pad = (w - std::min(w, state.title.size() + 2)) / 2;
    lines.push_back(reversed(std::string(title_pad, ' ') + " " + printable(state.title) + " ", w, true,
                             title_pad, title_pad + code_points(printable(state.title)) + 2));
    lines.push_back(line("Look in: " + printable(state.folder), w));
    lines.push_back(line(std::string(w, '-'), w));

    size_t rows = list_rows_for(height);
    for (size_t row = 0; row < rows; ++row) {
        size_t index = state.top + row;
        if (index >= state.listing.entries.size()) {
            lines.push_back(line(row == 0 && state.listing.entries.empty() ? "  (nothing here)" : "", w));
            continue;
        }
        bool selected = state.list_has_selection && index == state.selected;
        lines.push_back(reversed(list_row(state, index), w, selected && state.focus == Focus::list));
    }
    lines.push_back(line(std::string(w, '-'), w));

    const size_t label = 15, box = w - label - 1;
    std::string shown_name = printable(state.name);
    lines.push_back(line("File name:     " + field(shown_name, box), w));
    const Filter *filter = current_filter(state);
    std::string type = filter ? printable(filter->description) : "All files";
    lines.push_back(reversed("Files of type: " + field(type + " v", box), w, state.focus == Focus::types, label,
                             label + box));
    std::string buttons = std::string(label, ' ') + "[ Open ]  [ Cancel ]";
    FrameLine button_line = line(buttons, w);
    if (state.focus == Focus::open)
        button_line.reverse_from = label, button_line.reverse_to = label + 8;
    if (state.focus == Focus::cancel)
        button_line.reverse_from = label + 10, button_line.reverse_to = label + 20;
    lines.push_back(button_line);

    if (!state.message.empty())
        lines.push_back(reversed(" " + state.message + "  (Enter) ", w, true, 0,
                                 code_points(state.message) + 11));
    else
        lines.push_back(line("Tab: next part  Enter: open  Esc: cancel  ^H: dot-files", w));

    if (state.focus == Focus::name && state.message.empty()) {
        frame.cursor_row = static_cast<int>(rows) + 4;
        size_t before = code_points(printable(state.name.substr(0, state.cursor)));
        frame.cursor_column = static_cast<int>(label + 1 + std::min(before, box - 2));
    }
    return frame;
}

} // namespace comdlg
