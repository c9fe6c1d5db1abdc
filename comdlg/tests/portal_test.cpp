/*
 * Checks the pure pieces the program uses to talk to the desktop portal over D-Bus, one table of
 * rows per piece, each row run as its own parameterized gtest case. The pieces are turning file
 * URIs into paths, making filter patterns match either case, escaping text for the bus, naming the
 * parent window, classifying a failed call, decoding the Response signal and choosing what its
 * answer means. LocalBus gives an sd-bus connection on one end of a socket pair, with no daemon
 * behind it. BusText uses it to show sd-bus accepts what bus_text returns. DecodeResponse uses it
 * to build sealed Response signals for read_response.
 */
#include "portal/bus_owners.h"
#include "portal/portal_filters.h"
#include "portal/portal_rules.h"
#include "portal/response.h"
#include "request/uri.h"

#include "tests/rows.h"

#include <systemd/sd-bus.h>

#include <sys/socket.h>
#include <unistd.h>

using namespace comdlg;

namespace {

// path is nullopt when file_uri_path must refuse the URI; otherwise it holds the exact bytes
// expected, which need not be UTF-8.
struct UriRow {
    const char *name;
    std::string uri;
    std::optional<std::string> path;
};

// Percent escapes become raw bytes, with hex digits of either case, and an empty host or localhost
// counts as local. An escaped slash, NUL, a short or non-hex escape, a query, a fragment, another
// host or scheme, a relative or missing path and an upper-case scheme are all refused. In the
// reserved row %23 becomes # while + and & stay as they are.
const UriRow uri_rows[] = {
    {"plain", "file:///tmp/notes.txt", "/tmp/notes.txt"},
    {"space", "file:///tmp/with%20space.ext", "/tmp/with space.ext"},
    {"utf8_bytes", "file:///tmp/%C3%BCn%C3%AFc%C3%B8d%C3%A9.ext", "/tmp/\xc3\xbcn\xc3\xaf" "c\xc3\xb8" "d\xc3\xa9.ext"},
    {"not_utf8", "file:///tmp/caf%E9.ext", "/tmp/caf\xe9.ext"},
    {"reserved_left_as_they_are", "file:///tmp/odd%20%23%25%3F+&%3B=%5B%5D'~.ext", "/tmp/odd #%?+&;=[]'~.ext"},
    {"lower_case_escape", "file:///tmp/caf%e9", "/tmp/caf\xe9"},
    {"escaped_slash", "file:///tmp/a%2Fb", std::nullopt}, // no name holds one
    {"localhost", "file://localhost/tmp/x", "/tmp/x"},
    {"root", "file:///", "/"},
    {"other_host", "file://elsewhere/tmp/x", std::nullopt},
    {"other_scheme", "sftp://host/tmp/x", std::nullopt},
    {"no_path", "file://", std::nullopt},
    {"relative", "file:tmp/x", std::nullopt},
    {"nul", "file:///tmp/a%00b", std::nullopt},
    {"short_escape", "file:///tmp/a%4", std::nullopt},
    {"bad_escape", "file:///tmp/a%zz", std::nullopt},
    {"query", "file:///tmp/a?b", std::nullopt},
    {"fragment", "file:///tmp/a#b", std::nullopt},
    {"upper_case_scheme_is_not_ours", "FILE:///tmp/x", std::nullopt},
};

class FileUri : public testing::TestWithParam<UriRow> {};

// The optionals are compared whole, so a refused URI must give nullopt rather than an empty path.
TEST_P(FileUri, decodes_to_the_bytes_of_the_path)
{
    EXPECT_EQ(file_uri_path(GetParam().uri), GetParam().path);
}

// The fourth argument is gtest's name generator, so each generated case takes its name from the
// row.
INSTANTIATE_TEST_SUITE_P(portal, FileUri, testing::ValuesIn(uri_rows), row_name<UriRow>);

struct GlobRow {
    const char *name;
    std::string pattern, glob;
};

// Each ASCII letter becomes a bracket pair of its two cases, so *.ext turns into *.[eE][xX][tT].
// *.* collapses to *, and ?, digits, dots and non-ASCII bytes pass through. [, ] and backslash are
// each wrapped in brackets so they match only themselves.
const GlobRow glob_rows[] = {
    {"extension", "*.ext", "*.[eE][xX][tT]"},
    {"upper_case_pattern", "*.TXT", "*.[tT][xX][tT]"},
    {"every_name", "*.*", "*"},
    {"star", "*", "*"},
    {"question_mark_and_digits", "file?.1", "[fF][iI][lL][eE]?.1"},
    {"brackets_are_plain", "a[1].c", "[aA][[]1[]].[cC]"},
    {"backslash_is_plain", "a\\b", "[aA][\\][bB]"},
    {"non_ascii_kept", "\xc3\xa9t\xc3\xa9", "\xc3\xa9[tT]\xc3\xa9"},
};

class PortalGlob : public testing::TestWithParam<GlobRow> {};

TEST_P(PortalGlob, matches_both_cases)
{
    EXPECT_EQ(portal_glob(GetParam().pattern), GetParam().glob);
}

INSTANTIATE_TEST_SUITE_P(portal, PortalGlob, testing::ValuesIn(glob_rows), row_name<GlobRow>);

// Two description/pattern pairs as a request holds them; the second has two patterns, so
// portal_filter must turn each one.
const std::vector<Filter> request_filters = {{"EXT Files (*.ext)", {"*.ext"}},
                                             {"Text Files (*.txt)", {"*.txt", "*.text"}}};

// Built in the order of request_filters, so an index that pair_of returns is also an index into
// request_filters.
std::vector<PortalFilter> sent_filters()
{
    return {portal_filter(request_filters[0]), portal_filter(request_filters[1])};
}

TEST(portal, each_pattern_of_a_pair_is_a_glob)
{
    EXPECT_EQ(portal_filter(request_filters[0]), (PortalFilter{"EXT Files (*.ext)", {"*.[eE][xX][tT]"}}));
    EXPECT_EQ(portal_filter(request_filters[1]),
              (PortalFilter{"Text Files (*.txt)", {"*.[tT][xX][tT]", "*.[tT][eE][xX][tT]"}}));
}

// pair_of finds the sent filter equal to the one returned, comparing the name and every pattern. A
// filter missing one of two patterns matches none, and so does one with another name.
TEST(portal, the_filter_that_comes_back_names_its_pair)
{
    std::vector<PortalFilter> sent = sent_filters();
    EXPECT_EQ(pair_of(sent, sent[1]), 1u);
    EXPECT_EQ(pair_of(sent, sent[0]), 0u);
    EXPECT_EQ(pair_of(sent, {"Text Files (*.txt)", {"*.[tT][xX][tT]"}}), std::nullopt) << "patterns differ";
    EXPECT_EQ(pair_of(sent, {"Other", {"*.[eE][xX][tT]"}}), std::nullopt) << "name differs";
}

// sd-bus itself judges what it takes, and makes the messages read: a bus
// of a socket pair, never connected to anything.
class LocalBus {
public:
    // fds[0] serves as both input and output of the bus. fds[1] is never read and stays open until
    // the destructor, so the socket keeps a peer.
    LocalBus()
    {
        socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds);
        sd_bus_new(&bus);
        sd_bus_set_fd(bus, fds[0], fds[0]);
        sd_bus_start(bus);
    }
    ~LocalBus()
    {
        sd_bus_close_unref(bus); // never flushed: nothing listens at the other end
        // The peer end is closed only after the bus has released fds[0].
        close(fds[1]);
    }
    // Builds a method call to made-up names and appends text as a D-Bus string. The result is
    // false when the message cannot be built or the append is refused. The message is unreferenced
    // either way and never sent.
    bool takes(const std::string &text)
    {
        sd_bus_message *m = nullptr;
        if (sd_bus_message_new_method_call(bus, &m, "a.b", "/a", "a.b", "C") < 0)
            return false;
        bool taken = sd_bus_message_append(m, "s", text.c_str()) >= 0;
        sd_bus_message_unref(m);
        return taken;
    }
    // A Response signal as fill writes it, sealed as one that came.
    Message response(int (*fill)(sd_bus_message *m))
    {
        sd_bus_message *m = nullptr;
        EXPECT_GE(sd_bus_message_new_signal(bus, &m, "/r", "org.freedesktop.portal.Request", "Response"), 0);
        // m is wrapped in the Message that is returned before fill writes the body into it.
        Message owned(m);
        EXPECT_GE(fill(m), 0) << "the message cannot be written";
        // Sealing lets the body be read back from its start, as read_response does with a received
        // signal.
        EXPECT_GE(sd_bus_message_seal(m, 1, 0), 0);
        return owned;
    }

private:
    int fds[2] = {-1, -1};
    sd_bus *bus = nullptr;
};

struct TextRow {
    const char *name;
    std::string text, sent;
};

const TextRow text_rows[] = {
    {"ascii_as_it_is", "Open", "Open"},
    {"utf8_as_it_is", "\xc3\x96" "ffnen \xe6\x96\x87", "\xc3\x96" "ffnen \xe6\x96\x87"},
    {"valid_text_keeps_its_backslash", "C:\\data", "C:\\data"},
    {"valid_text_keeps_its_controls", "a\tb", "a\tb"},
    {"latin1_byte_escaped", "caf\xe9", "caf\\xE9"},
    {"and_then_every_backslash_doubled", "C:\\caf\xe9", "C:\\\\caf\\xE9"},
    {"and_every_control", "\x1b[1m\xff", "\\x1B[1m\\xFF"},
    {"truncated_sequence", "ab\xc3", "ab\\xC3"},
    {"overlong_slash", "\xc0\xaf", "\\xC0\\xAF"},
    {"surrogate", "\xed\xa0\x80", "\\xED\\xA0\\x80"},
    {"noncharacter_fffe", "a\xef\xbf\xbe", "a\\uFFFE"},
    {"noncharacter_fdd0", "\xef\xb7\x90", "\\uFDD0"},
    {"last_code_point_is_a_noncharacter", "\xf4\x8f\xbf\xbf", "\\U0010FFFF"},
    {"empty", "", ""},
};

class BusText : public testing::TestWithParam<TextRow> {};

TEST_P(BusText, is_valid_as_sent_or_escaped_as_the_terminal_shows_it)
{
    EXPECT_EQ(bus_text(GetParam().text), GetParam().sent);
    // For each row this proves sd-bus accepts the returned string as a D-Bus string, not just that
    // it matches the expected bytes.
    EXPECT_TRUE(LocalBus().takes(bus_text(GetParam().text))) << "sd-bus refuses it";
}

INSTANTIATE_TEST_SUITE_P(portal, BusText, testing::ValuesIn(text_rows), row_name<TextRow>);

// The description and each pattern pass through bus_text. The byte E9 is kept by portal_glob as a
// non-ASCII byte and only then escaped, so it is not bracketed like the letters before it.
TEST(portal, a_filter_that_is_not_utf8_is_sent_escaped)
{
    PortalFilter sent = portal_filter({"Caf\xe9 (*.caf\xe9)", {"*.caf\xe9"}});
    EXPECT_EQ(sent, (PortalFilter{"Caf\\xE9 (*.caf\\xE9)", {"*.[cC][aA][fF]\\xE9"}}));
}

struct ParentRow {
    const char *name;
    const char *windowid;
    bool on_x11;
    std::string parent;
};

// Only plain decimal digits with no sign, space, prefix or trailing text are taken, and only in 1
// to 4294967295. The result is x11: and lower-case hex, so 20971532 gives x11:140000c. Null,
// empty, zero, out-of-range or malformed ids, or a session not on X11, give an empty string.
const ParentRow parent_rows[] = {
    {"decimal_id_in_hex", "20971532", true, "x11:140000c"},
    {"small_id", "10", true, "x11:a"},
    {"largest_id", "4294967295", true, "x11:ffffffff"},
    {"none", nullptr, true, ""},
    {"empty", "", true, ""},
    {"not_a_number", "terminal", true, ""},
    {"trailing_text", "123abc", true, ""},
    {"already_hex", "0x140000c", true, ""},
    {"negative", "-5", true, ""},
    {"leading_space", " 12", true, ""},
    {"zero_is_no_window", "0", true, ""},
    {"beyond_32_bits", "4294967296", true, ""},
    {"far_beyond", "99999999999999999999999", true, ""},
    {"on_wayland", "20971532", false, ""},
};

class ParentWindow : public testing::TestWithParam<ParentRow> {};

TEST_P(ParentWindow, is_the_terminals_window_in_hex_on_x11)
{
    EXPECT_EQ(parent_window(GetParam().windowid, GetParam().on_x11), GetParam().parent);
}

INSTANTIATE_TEST_SUITE_P(portal, ParentWindow, testing::ValuesIn(parent_rows), row_name<ParentRow>);

// The first argument is the Wayland display and the second the X display. Only a null or empty
// Wayland one together with a non-empty X one counts as X11.
TEST(portal, the_dialog_shows_on_x11_with_a_display_and_no_wayland_one)
{
    EXPECT_TRUE(shows_on_x11(nullptr, ":0"));
    EXPECT_TRUE(shows_on_x11("", ":0"));
    EXPECT_FALSE(shows_on_x11("wayland-0", ":0")) << "Xwayland's display beside Wayland's";
    EXPECT_FALSE(shows_on_x11("wayland-0", nullptr));
    EXPECT_FALSE(shows_on_x11(nullptr, ""));
    EXPECT_FALSE(shows_on_x11(nullptr, nullptr));
}

struct FaultRow {
    const char *name;
    const char *error; // as the bus names it
    CallFault fault;
    const char *reason; // for the message "words"
};

// call_fault maps a bus error name to a CallFault. A name it does not know, such as SpawnFailed
// without the dot, falls to refused. fault_reason appends the bus's words only for cannot_start
// and refused.
const FaultRow fault_rows[] = {
    {"no_portal", "org.freedesktop.DBus.Error.ServiceUnknown", CallFault::no_portal,
     "no desktop portal on the session bus"},
    {"no_owner", "org.freedesktop.DBus.Error.NameHasNoOwner", CallFault::no_portal,
     "no desktop portal on the session bus"},
    {"portal_exits_at_start", "org.freedesktop.DBus.Error.Spawn.ChildExited", CallFault::cannot_start,
     "the desktop's portal cannot start: words"},
    {"portal_not_found", "org.freedesktop.DBus.Error.Spawn.ExecFailed", CallFault::cannot_start,
     "the desktop's portal cannot start: words"},
    {"no_such_interface", "org.freedesktop.DBus.Error.UnknownMethod", CallFault::no_chooser,
     "the desktop's portal has no file chooser: its backend cannot start"},
    {"unknown_interface", "org.freedesktop.DBus.Error.UnknownInterface", CallFault::no_chooser,
     "the desktop's portal has no file chooser: its backend cannot start"},
    {"unknown_object", "org.freedesktop.DBus.Error.UnknownObject", CallFault::no_chooser,
     "the desktop's portal has no file chooser: its backend cannot start"},
    {"no_reply", "org.freedesktop.DBus.Error.NoReply", CallFault::timed_out,
     "the desktop's portal did not answer within 10 s"},
    {"timeout", "org.freedesktop.DBus.Error.Timeout", CallFault::timed_out,
     "the desktop's portal did not answer within 10 s"},
    {"invalid_argument", "org.freedesktop.portal.Error.InvalidArgument", CallFault::refused,
     "the desktop's portal refused the dialog: words"},
    {"access_denied", "org.freedesktop.DBus.Error.AccessDenied", CallFault::refused,
     "the desktop's portal refused the dialog: words"},
    {"spawn_without_its_dot", "org.freedesktop.DBus.Error.SpawnFailed", CallFault::refused,
     "the desktop's portal refused the dialog: words"},
};

class CallFaults : public testing::TestWithParam<FaultRow> {};

TEST_P(CallFaults, say_what_the_desktop_lacks)
{
    const FaultRow &row = GetParam();
    EXPECT_EQ(call_fault(row.error), row.fault);
    EXPECT_EQ(fault_reason(row.fault, "words"), row.reason);
    // In these rows means_unavailable holds for every fault except refused.
    EXPECT_EQ(means_unavailable(row.fault), row.fault != CallFault::refused);
}

INSTANTIATE_TEST_SUITE_P(portal, CallFaults, testing::ValuesIn(fault_rows), row_name<FaultRow>);

TEST(portal, the_bus_words_in_a_reason_are_escaped)
{
    // The bus's words are escaped as bus_text does, so the raw ESC byte shows as \x1B.
    EXPECT_EQ(fault_reason(CallFault::refused, "bad\x1b[2J"), "the desktop's portal refused the dialog: bad\\x1B[2J");
}

// Each row writes the Response's results as a portal might.
struct DecodeRow {
    const char *name;
    int (*fill)(sd_bus_message *m);
    // Compared only when fault is empty, since a body that cannot be read leaves the code
    // unchecked.
    uint32_t code;
    std::optional<std::string> path;
    std::optional<PortalFilter> filter;
    std::string fault;
};

// Prefix of every fault for a URI that file_uri_path refuses; the URI follows it, escaped.
const char not_local[] = "the desktop's dialog chose what is not a local file: ";
const PortalFilter ext_filter{"EXT Files (*.ext)", {"*.[eE][xX][tT]"}};

// The body is code 0 and a results dict of one entry, uris, whose variant of type as holds one
// string.
int one_uri(sd_bus_message *m, const char *uri)
{
    return sd_bus_message_append(m, "ua{sv}", 0u, 1, "uris", "as", 1, uri);
}

// read_response takes exactly one URI from uris and gives its path, or a fault quoting the URI
// escaped. Two URIs, a key given twice, or a key of the wrong variant type is a fault. An empty or
// absent uris gives neither path nor fault. Keys it does not use are skipped whatever their type.
// A body that is not ua{sv} is a fault.
const DecodeRow decode_rows[] = {
    {"one_file", [](sd_bus_message *m) { return one_uri(m, "file:///tmp/notes.txt"); }, 0, "/tmp/notes.txt", {}, ""},
    {"percent_encoded_bytes", [](sd_bus_message *m) { return one_uri(m, "file:///tmp/caf%E9%20%22x%22.ext"); }, 0,
     "/tmp/caf\xe9 \"x\".ext", {}, ""},
    {"file_uri_with_a_host", [](sd_bus_message *m) { return one_uri(m, "file://elsewhere/tmp/notes.txt"); }, 0, {}, {},
     std::string(not_local) + "file://elsewhere/tmp/notes.txt"},
    {"other_scheme", [](sd_bus_message *m) { return one_uri(m, "sftp://host/tmp/notes.txt"); }, 0, {}, {},
     std::string(not_local) + "sftp://host/tmp/notes.txt"},
    {"escaped_nul", [](sd_bus_message *m) { return one_uri(m, "file:///tmp/a%00b"); }, 0, {}, {},
     std::string(not_local) + "file:///tmp/a%00b"},
    {"uri_with_controls_said_escaped", [](sd_bus_message *m) { return one_uri(m, "x:\x1b[2J"); }, 0, {}, {},
     std::string(not_local) + "x:\\x1B[2J"},
    {"two_uris",
     [](sd_bus_message *m) {
         return sd_bus_message_append(m, "ua{sv}", 0u, 1, "uris", "as", 2, "file:///a", "file:///b");
     },
     0, {}, {}, "the desktop's dialog chose 2 files, not one"},
    {"uris_twice",
     [](sd_bus_message *m) {
         return sd_bus_message_append(m, "ua{sv}", 0u, 2, "uris", "as", 1, "file:///a", "uris", "as", 1, "file:///b");
     },
     0, {}, {}, "the desktop's portal answered with uris twice"},
    {"no_uri", [](sd_bus_message *m) { return sd_bus_message_append(m, "ua{sv}", 0u, 1, "uris", "as", 0); }, 0, {}, {},
     ""},
    {"no_results", [](sd_bus_message *m) { return sd_bus_message_append(m, "ua{sv}", 0u, 0); }, 0, {}, {}, ""},
    {"cancel", [](sd_bus_message *m) { return sd_bus_message_append(m, "ua{sv}", 1u, 0); }, 1, {}, {}, ""},
    {"uris_of_the_wrong_type",
     [](sd_bus_message *m) { return sd_bus_message_append(m, "ua{sv}", 0u, 1, "uris", "s", "file:///a"); }, 0, {}, {},
     "the desktop's portal answered with uris of type 's', not 'as'"},
    {"current_filter",
     [](sd_bus_message *m) {
         // current_filter is a name and an array of (kind, pattern) pairs; kind 0 is a glob. Here
         // it decodes to ext_filter.
         return sd_bus_message_append(m, "ua{sv}", 0u, 2, "uris", "as", 1, "file:///a", "current_filter", "(sa(us))",
                                      "EXT Files (*.ext)", 1, 0u, "*.[eE][xX][tT]");
     },
     0, "/a", ext_filter, ""},
    // Which pair it is, pair_of tells: one not sent names none.
    {"current_filter_not_among_those_sent",
     [](sd_bus_message *m) {
         // A filter with no patterns still decodes, naming none of those sent.
         return sd_bus_message_append(m, "ua{sv}", 0u, 1, "current_filter", "(sa(us))", "Other", 0);
     },
     0, {}, PortalFilter{"Other", {}}, ""},
    {"current_filter_of_a_mime_type_is_none_of_ours",
     [](sd_bus_message *m) {
         // Its second pattern has kind 1, a MIME type, so no filter is kept at all.
         return sd_bus_message_append(m, "ua{sv}", 0u, 1, "current_filter", "(sa(us))", "Text", 2, 0u, "*.txt", 1u,
                                      "text/plain");
     },
     0, {}, {}, ""},
    {"current_filter_of_the_wrong_type",
     [](sd_bus_message *m) { return sd_bus_message_append(m, "ua{sv}", 0u, 1, "current_filter", "s", "EXT"); }, 0, {},
     {}, "the desktop's portal answered with current_filter of type 's', not '(sa(us))'"},
    {"current_filter_twice",
     [](sd_bus_message *m) {
         return sd_bus_message_append(m, "ua{sv}", 0u, 2, "current_filter", "(sa(us))", "A", 0, "current_filter",
                                      "(sa(us))", "B", 0);
     },
     0, {}, {}, "the desktop's portal answered with current_filter twice"},
    {"choices_and_other_results_are_skipped",
     [](sd_bus_message *m) {
         return sd_bus_message_append(m, "ua{sv}", 0u, 3, "choices", "a(ss)", 1, "encoding", "utf8", "writable", "b",
                                      1, "uris", "as", 1, "file:///a");
     },
     0, "/a", {}, ""},
    {"choices_of_the_wrong_type_are_skipped",
     [](sd_bus_message *m) {
         return sd_bus_message_append(m, "ua{sv}", 0u, 2, "choices", "i", 7, "uris", "as", 1, "file:///a");
     },
     0, "/a", {}, ""},
    {"not_a_response", [](sd_bus_message *m) { return sd_bus_message_append(m, "s", "file:///a"); }, 2, {}, {},
     "the desktop's portal answered with a Response of type 's', not 'ua{sv}'"},
    {"results_missing", [](sd_bus_message *m) { return sd_bus_message_append(m, "u", 0u); }, 2, {}, {},
     "the desktop's portal answered with a Response of type 'u', not 'ua{sv}'"},
};

class DecodeResponse : public testing::TestWithParam<DecodeRow> {};

TEST_P(DecodeResponse, takes_one_local_file_or_says_why_not)
{
    const DecodeRow &row = GetParam();
    LocalBus bus;
    Message m = bus.response(row.fill);
    Response response = read_response(m.get());
    EXPECT_EQ(response.fault, row.fault);
    EXPECT_EQ(response.path, row.path);
    EXPECT_EQ(response.filter, row.filter);
    // With a fault the code may not have been read, so it is not compared.
    if (row.fault.empty()) {
        EXPECT_EQ(response.code, row.code);
    }
}

INSTANTIATE_TEST_SUITE_P(portal, DecodeResponse, testing::ValuesIn(decode_rows), row_name<DecodeRow>);

struct OutcomeRow {
    const char *name;
    Response response;
    Choosers choosers;
    Outcome::Kind kind;
    std::string reason;
};

// The backend named as the chooser that went while the dialog was open.
const char gtk[] = "org.freedesktop.impl.portal.desktop.gtk";
const char lost_gtk[] =
    "the desktop's file chooser (org.freedesktop.impl.portal.desktop.gtk) ended while its dialog was open";
const char no_chooser[] = "the desktop's portal answered without a dialog: no file chooser "
                          "(org.freedesktop.impl.portal.desktop.*) was on the session bus";
const char without_dialog[] = "the desktop's portal answered without a dialog: ";
const std::string unstartable_gnome = std::string(without_dialog) +
    "the file chooser it picks for this desktop (org.freedesktop.impl.portal.desktop.gnome, from gnome.portal) is not on "
    "the session bus and cannot be started";
const std::string gnome_without_chooser = std::string(without_dialog) +
    "the file chooser it picks for this desktop (org.freedesktop.impl.portal.desktop.gnome, from gnome.portal) serves "
    "no org.freedesktop.impl.portal.FileChooser";
const std::string neither_rule = std::string(without_dialog) +
    "no file chooser it may pick for this desktop is there: portals up to 1.16 pick (org.freedesktop.impl.portal."
    "desktop.gnome, from gnome.portal) serves no org.freedesktop.impl.portal.FileChooser; portals from 1.17 pick "
    "(org.freedesktop.impl.portal.desktop.kde, from kde.portal, named in /c/xdg-desktop-portal/portals.conf) is not on "
    "the session bus and cannot be started";
// A picked chooser's bus name, with where the pick was read from.
const PickedChooser gnome_pick{"org.freedesktop.impl.portal.desktop.gnome", "gnome.portal"};
// The first field names a chooser that went (empty for none), the second says whether any chooser
// is on the bus, and the third lists missing picks. In each pick, true means it is on the bus but
// serves no FileChooser, and false means it is absent and cannot be started.
const Choosers there{"", true, {}};
const Choosers none{"", false, {}};
const Choosers picked_unstartable{"", true, {{gnome_pick, PickRule::config, false}}};
const Choosers picked_without_chooser{"", true, {{gnome_pick, PickRule::use_in, true}}};
// With two missing picks, one from each rule, the reason names both (see neither_rule).
const Choosers missing_by_both{"", true, {{gnome_pick, PickRule::use_in, true},
    {{"org.freedesktop.impl.portal.desktop.kde", "kde.portal, named in /c/xdg-desktop-portal/portals.conf"},
     PickRule::config, false}}};

// A path with code 0 is chosen whatever Choosers say. Code 0 with neither path nor fault asks
// again, and a fault fails with its own words. A chooser that went turns code 1 or 2 into a
// failure before missing picks are looked at. Missing picks, or no chooser at all, turn codes 1
// and 2 into no_dialog. Otherwise codes 1 and 2 are cancels, and any other code fails.
const OutcomeRow outcome_rows[] = {
    {"one_file", {0, "/a", {}, ""}, there, Outcome::Kind::chosen, ""},
    {"nothing_named_shows_it_again", {0, {}, {}, ""}, there, Outcome::Kind::ask_again, ""},
    {"a_fault_fails", {0, {}, {}, "words"}, there, Outcome::Kind::failed, "words"},
    {"cancel_button", {1, {}, {}, ""}, there, Outcome::Kind::cancelled, ""},
    {"escape_or_closed", {2, {}, {}, ""}, there, Outcome::Kind::cancelled, ""},
    {"closed_by_a_chooser_that_went", {2, {}, {}, ""}, {gtk, true, {}}, Outcome::Kind::failed, lost_gtk},
    {"cancelled_by_a_chooser_that_went", {1, {}, {}, ""}, {gtk, false, {}}, Outcome::Kind::failed, lost_gtk},
    {"a_file_chosen_before_the_chooser_went", {0, "/a", {}, ""}, {gtk, false, {}}, Outcome::Kind::chosen, ""},
    {"closed_with_the_picked_chooser_unstartable", {2, {}, {}, ""}, picked_unstartable, Outcome::Kind::no_dialog, unstartable_gnome},
    {"cancelled_with_the_picked_chooser_unstartable", {1, {}, {}, ""}, picked_unstartable, Outcome::Kind::no_dialog, unstartable_gnome},
    {"a_file_needs_no_picked_chooser", {0, "/a", {}, ""}, picked_unstartable, Outcome::Kind::chosen, ""},
    {"a_chooser_that_went_is_a_failure_first", {2, {}, {}, ""}, {gtk, true, picked_unstartable.missing}, Outcome::Kind::failed, lost_gtk},
    {"closed_with_the_picked_chooser_serving_no_chooser", {2, {}, {}, ""}, picked_without_chooser, Outcome::Kind::no_dialog, gnome_without_chooser},
    {"each_rules_pick_missing_names_both", {2, {}, {}, ""}, missing_by_both, Outcome::Kind::no_dialog, neither_rule},
    {"closed_with_no_chooser_on_the_bus", {2, {}, {}, ""}, none, Outcome::Kind::no_dialog, no_chooser},
    {"cancelled_with_no_chooser_on_the_bus", {1, {}, {}, ""}, none, Outcome::Kind::no_dialog, no_chooser},
    {"a_file_needs_no_chooser_to_be_taken", {0, "/a", {}, ""}, none, Outcome::Kind::chosen, ""},
    {"unknown_code", {3, {}, {}, ""}, there, Outcome::Kind::failed, "the desktop's dialog ended with the unknown response 3"},
};

class ResponseOutcome : public testing::TestWithParam<OutcomeRow> {};

TEST_P(ResponseOutcome, tells_a_cancel_from_no_dialog_and_a_failure)
{
    const OutcomeRow &row = GetParam();
    Outcome outcome = response_outcome(row.response, row.choosers);
    EXPECT_EQ(outcome.kind, row.kind);
    EXPECT_EQ(outcome.reason, row.reason);
}

INSTANTIATE_TEST_SUITE_P(portal, ResponseOutcome, testing::ValuesIn(outcome_rows), row_name<OutcomeRow>);

// In these rows only names under org.freedesktop.impl.portal.desktop. count; PermissionStore
// shares the impl.portal part but not desktop.
TEST(portal, backends_are_the_impl_names)
{
    EXPECT_TRUE(is_portal_backend("org.freedesktop.impl.portal.desktop.gtk"));
    EXPECT_TRUE(is_portal_backend("org.freedesktop.impl.portal.desktop.kde"));
    EXPECT_FALSE(is_portal_backend("org.freedesktop.portal.Desktop"));
    EXPECT_FALSE(is_portal_backend("org.freedesktop.impl.portal.PermissionStore"));
}

// GNOME 48's backend hands its dialog to the file manager, whose end the
// portal answers as an Escape; elsewhere the file manager quitting is no
// end of the dialog.
struct DrewRow {
    const char *name;
    // The bus name whose owner left.
    const char *lost;
    std::vector<std::string> owned; // at the Response
    bool drew;
};

const char gnome_backend[] = "org.freedesktop.impl.portal.desktop.gnome";

// Any backend that leaves counts. The named file manager counts only while the gnome backend is
// among the owned names. A name that merely starts alike, or the portal itself, never counts.
const DrewRow drew_rows[] = {
    {"a_backend", "org.freedesktop.impl.portal.desktop.kde", {gnome_backend}, true},
    {"gnomes_file_manager_under_gnomes_backend", "org.gnome.Nautilus", {"org.freedesktop.portal.Desktop", gnome_backend},
     true},
    {"gnomes_file_manager_under_another_backend", "org.gnome.Nautilus",
     {"org.freedesktop.portal.Desktop", "org.freedesktop.impl.portal.desktop.kde"}, false},
    {"another_program_of_gnomes", "org.gnome.NautilusPreviewer", {gnome_backend}, false},
    {"the_portal_itself", "org.freedesktop.portal.Desktop", {gnome_backend}, false},
};

class DrewTheDialog : public testing::TestWithParam<DrewRow> {};

TEST_P(DrewTheDialog, only_a_chooser_that_drew_it_ends_the_dialog)
{
    EXPECT_EQ(drew_the_dialog(GetParam().lost, GetParam().owned), GetParam().drew);
}

INSTANTIATE_TEST_SUITE_P(portal, DrewTheDialog, testing::ValuesIn(drew_rows), row_name<DrewRow>);

} // namespace
