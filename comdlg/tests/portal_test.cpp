#include "portal/portal_filters.h"
#include "portal/portal_rules.h"
#include "portal/uri.h"

#include "tests/rows.h"

#include <systemd/sd-bus.h>

#include <sys/socket.h>
#include <unistd.h>

using namespace comdlg;

namespace {

struct UriRow {
    const char *name;
    std::string uri;
    std::optional<std::string> path;
};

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

TEST_P(FileUri, decodes_to_the_bytes_of_the_path)
{
    EXPECT_EQ(file_uri_path(GetParam().uri), GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(portal, FileUri, testing::ValuesIn(uri_rows), row_name<UriRow>);

struct GlobRow {
    const char *name;
    std::string pattern, glob;
};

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

const std::vector<Filter> request_filters = {{"EXT Files (*.ext)", {"*.ext"}},
                                             {"Text Files (*.txt)", {"*.txt", "*.text"}}};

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

TEST(portal, the_filter_that_comes_back_names_its_pair)
{
    std::vector<PortalFilter> sent = sent_filters();
    EXPECT_EQ(pair_of(sent, sent[1]), 1u);
    EXPECT_EQ(pair_of(sent, sent[0]), 0u);
    EXPECT_EQ(pair_of(sent, {"Text Files (*.txt)", {"*.[tT][xX][tT]"}}), std::nullopt) << "patterns differ";
    EXPECT_EQ(pair_of(sent, {"Other", {"*.[eE][xX][tT]"}}), std::nullopt) << "name differs";
}

// sd-bus itself judges what it takes: a message on a bus of a socket pair,
// never connected to anything.
class BusStrings {
public:
    BusStrings()
    {
        socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds);
        sd_bus_new(&bus);
        sd_bus_set_fd(bus, fds[0], fds[0]);
        sd_bus_start(bus);
    }
    ~BusStrings()
    {
        sd_bus_close_unref(bus); // never flushed: nothing listens at the other end
        close(fds[1]);
    }
    bool takes(const std::string &text)
    {
        sd_bus_message *m = nullptr;
        if (sd_bus_message_new_method_call(bus, &m, "a.b", "/a", "a.b", "C") < 0)
            return false;
        bool taken = sd_bus_message_append(m, "s", text.c_str()) >= 0;
        sd_bus_message_unref(m);
        return taken;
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
    EXPECT_TRUE(BusStrings().takes(bus_text(GetParam().text))) << "sd-bus refuses it";
}

INSTANTIATE_TEST_SUITE_P(portal, BusText, testing::ValuesIn(text_rows), row_name<TextRow>);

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
    EXPECT_EQ(means_unavailable(row.fault), row.fault != CallFault::refused);
}

INSTANTIATE_TEST_SUITE_P(portal, CallFaults, testing::ValuesIn(fault_rows), row_name<FaultRow>);

TEST(portal, the_bus_words_in_a_reason_are_escaped)
{
    EXPECT_EQ(fault_reason(CallFault::refused, "bad\x1b[2J"), "the desktop's portal refused the dialog: bad\\x1B[2J");
}

struct ResponseRow {
    const char *name;
    uint32_t code;
    size_t uris;
    std::string lost_chooser;
    Outcome::Kind kind;
    std::string reason;
};

const char gtk[] = "org.freedesktop.impl.portal.desktop.gtk";

const ResponseRow response_rows[] = {
    {"one_file", 0, 1, "", Outcome::chosen, ""},
    {"nothing_named_shows_it_again", 0, 0, "", Outcome::shown_again, ""},
    {"two_files", 0, 2, "", Outcome::failed, "the desktop's dialog chose 2 files, not one"},
    {"cancel_button", 1, 0, "", Outcome::cancelled, ""},
    {"escape_or_closed", 2, 0, "", Outcome::cancelled, ""},
    {"closed_by_a_chooser_that_went", 2, 0, gtk, Outcome::failed,
     "the desktop's file chooser (org.freedesktop.impl.portal.desktop.gtk) ended while its dialog was open"},
    {"cancelled_by_a_chooser_that_went", 1, 0, gtk, Outcome::failed,
     "the desktop's file chooser (org.freedesktop.impl.portal.desktop.gtk) ended while its dialog was open"},
    {"a_file_chosen_before_the_chooser_went", 0, 1, gtk, Outcome::chosen, ""},
    {"unknown_code", 3, 0, "", Outcome::failed, "the desktop's dialog ended with the unknown response 3"},
};

class ResponseOutcome : public testing::TestWithParam<ResponseRow> {};

TEST_P(ResponseOutcome, tells_a_cancel_from_a_failure)
{
    const ResponseRow &row = GetParam();
    Outcome outcome = response_outcome(row.code, row.uris, row.lost_chooser);
    EXPECT_EQ(outcome.kind, row.kind);
    EXPECT_EQ(outcome.reason, row.reason);
}

INSTANTIATE_TEST_SUITE_P(portal, ResponseOutcome, testing::ValuesIn(response_rows), row_name<ResponseRow>);

TEST(portal, backends_are_the_impl_names)
{
    EXPECT_TRUE(is_portal_backend("org.freedesktop.impl.portal.desktop.gtk"));
    EXPECT_TRUE(is_portal_backend("org.freedesktop.impl.portal.desktop.kde"));
    EXPECT_FALSE(is_portal_backend("org.freedesktop.portal.Desktop"));
    EXPECT_FALSE(is_portal_backend("org.freedesktop.impl.portal.PermissionStore"));
}

} // namespace
