// Fuzzes the dialog's state machine: the input is a sequence of actions,
// typed text, clicks and resizes, applied in a small real tree; after each
// step the frame is drawn and what must always hold is checked.
#include "fuzz/checks.h"
#include "terminal/browse/model.h"
#include "terminal/disk/folder_reads.h"
#include "terminal/draw/frame.h"
#include "terminal/draw/screen_size.h"
#include "request/path.h"
#include "request/text.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace comdlg;

namespace {

// The disk work a step asks, done at once, as the loop does over time.
TerminalStep performed(TerminalDialogState &state, TerminalStep step)
{
    // Each reply to a read or a look may ask for more, so the loop runs until the dialog asks for
    // nothing more or stops staying. A read's result comes back as a folder_read event.
    while (step.outcome == TerminalOutcome::stay && (step.read || !step.look_at.empty()))
        step = step.read ? apply(state, folder_read(perform(*step.read))) : apply(state, look_at(step.look_at));
    return step;
}

TerminalStep applied(TerminalDialogState &state, const Event &event)
{
    return performed(state, apply(state, event));
}

TerminalDialogState started(const Request &request, const Start &start)
{
    TerminalDialogState state;
    // The opening step is performed too, so the state already holds the first folder's listing
    // before any event.
    performed(state, start_terminal_dialog(state, request, start));
    return state;
}

using fuzz::check;

// The tree every run browses, made once.
const std::string &tree()
{
    // Built on the first call only and shared by every run in the process.
    static const std::string root = [] {
        std::string dir_template = (fs::temp_directory_path() / "fuzz_dialog.XXXXXX").string();
        // canonical resolves the temporary path so it compares equal to the normalized folder the
        // dialog keeps.
        fs::path root = fs::canonical(mkdtemp(dir_template.data()));
        // Names with wildcard characters, quotes, spaces at either end, a semicolon, an escape
        // byte and bytes beyond ASCII, to exercise printing, matching and resolution.
        for (const char *name : {"notes.txt", "README", ".profile", "a.b.c", "what?.ext", "star*.ext", "~", "-dash.ext",
                                 " lead.ext", "trail.ext ", "semi;colon.txt", "\"quoted\".txt", "dot.",
                                 "\xe6\x97\xa5\xe6\x9c\xac.txt", "cafe\xcc\x81.ext", "zw\xe2\x80\x8bsp.txt",
                                 "esc\x1b[2J.txt", "caf\xe9\xff.txt"})
            std::ofstream(root / name) << "x\n";
        // A 244-byte name, near the usual 255-byte limit on a name.
        std::ofstream(root / (std::string(240, 'l') + ".ext")) << "x\n";
        fs::create_directories(root / "sub" / "deeper");
        fs::create_directories(root / ".hidden");
        std::ofstream(root / "sub" / "inner.txt") << "x\n";
        // Two 200-byte levels put far.txt at a path longer than MAX_PATH, so choosing it must give
        // the size error.
        fs::create_directories(root / std::string(200, 'd') / std::string(200, 'e'));
        std::ofstream(root / std::string(200, 'd') / std::string(200, 'e') / "far.txt") << "x\n";
        // Two links that point at each other, so looking either one up fails.
        fs::create_symlink("loop_b", root / "loop_a");
        fs::create_symlink("loop_a", root / "loop_b");
        fs::create_directory_symlink("sub", root / "link_to_sub");
        fs::create_directories(root / "locked");
        // No permissions, so reading this folder is expected to fail.
        fs::permissions(root / "locked", fs::perms::none);
        return root.string();
    }();
    return root;
}

// Reads the input a byte at a time; past its end every byte is 0.
struct Input {
    const uint8_t *data;
    size_t size, at = 0;
    bool done() const { return at >= size; }
    // Past the end the byte is 0 and at no longer moves, so done() stays true.
    uint8_t byte() { return at < size ? data[at++] : 0; }
};

// Typed text: whole characters, as a terminal's keys give them.
std::string text(Input &in)
{
    // The multi-byte pieces make the cursor and the checks deal with characters longer than one
    // byte.
    static const char *const pieces[] = {"a", "B", ".", "/", "*", "?", ";", "~", " ", "\"", "..", "sub", "notes",
                                         "txt", "\xc3\xa9", "\xcc\x81", "\xe6\x97\xa5", "\xe2\x80\x8b", "\\", "-"};
    std::string typed;
    // One to four pieces per insert.
    for (int count = in.byte() % 4 + 1; count > 0; --count)
        typed += pieces[in.byte() % (sizeof pieces / sizeof pieces[0])];
    return typed;
}

Event next_event(Input &in, long &clock, bool utf8)
{
    Event event = key(static_cast<Action>(in.byte() % action_count));
    // The clock advances 0 to 2550 ms per event, so double-click timing sees both short and long
    // gaps.
    clock += in.byte() * 10;
    event.time_ms = clock;
    switch (event.action) {
    case Action::insert: event.text = text(in); break;
    // A "\r" splits the paste into two lines.
    case Action::paste: // two lines, read in order
        event.text = text(in) + "\r";
        event.text += text(in);
        break;
    case Action::click:
    case Action::double_click:
    // Rows 0 to 39 can fall outside the list or the screen.
    case Action::choose_type: event.row = in.byte() % 40; break;
    case Action::press:
        event.part = focus_order[in.byte() % std::size(focus_order)];
        // Offsets 0 to 255 can run past the end of the name.
        event.offset = in.byte(); // in the name or past it
        break;
    case Action::resize:
        // Widths of 1 to 300 and heights of 1 to 100 include screens below the 40 by 12 minimum.
        event.screen = screen_of(1 + in.byte() % 300, 1 + in.byte() % 100, utf8);
        break;
    default: break;
    }
    return event;
}

bool on_a_character_start(const std::string &name, size_t cursor)
{
    size_t at = 0;
    // Walks character by character from 0. If it overshoots the cursor, the cursor sits inside a
    // character.
    while (at < cursor)
        at = next_character(name, at);
    return at == cursor;
}

void check_frame(const TerminalDialogState &state)
{
    Frame frame = render(view_of(state));
    for (const FrameLine &line : frame.lines) {
        // Width is counted in screen cells, not bytes.
        check(text_cells(line.text) <= static_cast<size_t>(state.screen.width), "a line fits the screen");
        check(line.reverse_from <= line.reverse_to && line.reverse_to <= line.text.size(), "reverse video within its line");
        fuzz::check_screen_text(line.text, !state.screen.utf8);
    }
    check(frame.lines.size() <= static_cast<size_t>(state.screen.height), "no more rows than the screen");
    if (frame.cursor_row >= 0)
        check(frame.cursor_row < state.screen.height && frame.cursor_column < state.screen.width, "cursor on screen");
}

void check_state(const TerminalDialogState &state)
{
    // A mark may only be set with an index inside the list.
    check(!state.list.marked || state.list.mark < row_count(state.folder), "the mark is in the list");
    check(state.name.cursor <= state.name.text.size() && on_a_character_start(state.name.text, state.name.cursor),
          "the cursor is on a character");
    check(!state.folder.path.empty() && state.folder.path[0] == '/' && normalize(state.folder.path) == state.folder.path,
          "the folder shown is absolute and normalized");
    // With no pairs the filter index must be 0.
    check(state.types.offered.pair < std::max<size_t>(state.types.offered.pairs.size(), 1),
          "the filter is one of the pairs");
}

void check_choice(const std::string &path)
{
    struct stat info;
    check(path.find('\0') == std::string::npos, "a chosen path holds no NUL");
    // stat follows links, so a link to a file passes and a looping link fails.
    check(stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode), "a chosen file exists and is no folder");
    // A MAX_PATH buffer, as a caller would give, so paths under the long folders must give the
    // size error.
    fuzz::check_answer<MAX_PATH>(path);
}

TerminalDialogState fresh()
{
    // Two filter pairs and both existence flags, starting in the tree's sub folder.
    Request request{{{"EXT Files (*.ext)", {"*.ext"}}, {"Text Files (*.txt)", {"*.txt"}}},
                    0, "Open", "", "txt", OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST};
    return started(request, {tree(), tree() + "/sub", ""});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Input in{data, size};
    // The low bit of the first byte picks a UTF-8 screen or an ASCII one.
    bool utf8 = in.byte() & 1;
    TerminalDialogState state = fresh();
    state.screen.utf8 = utf8;
    long clock = 0;
    // At most 200 steps per input.
    for (int steps = 0; !in.done() && steps < 200; ++steps) {
        TerminalStep step = applied(state, next_event(in, clock, utf8));
        if (step.outcome == TerminalOutcome::choose)
            check_choice(step.path);
        // Once the dialog chooses or cancels, it starts afresh so the rest of the input keeps
        // driving it.
        if (step.outcome != TerminalOutcome::stay) {
            int width = state.screen.width, height = state.screen.height;
            state = fresh();
            // fresh gives a default screen, so the size and encoding in use are put back.
            state.screen = screen_of(width, height, utf8);
        }
        check_state(state);
        check_frame(state);
    }
    return 0;
}
