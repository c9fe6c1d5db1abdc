/*
 * Tests how the portal's file-chooser backend is worked out. conf_paths lists the portals.conf
 * files to try, in order. picked_chooser picks a backend's bus name from .portal files and confs
 * under one of two rules. version_in_executable finds the portal's version in the bytes of its
 * executable. pick_rules maps that version to the rule, or both rules, to use. Each part is a
 * table of rows run by a parameterized test and named by row_name. The .portal texts and conf
 * paths below are fixtures shared by pick_rows.
 */
#include "portal/chooser_rule.h"

#include "tests/rows.h"

using namespace comdlg;

namespace {

// As the rows fill them, the six places are: home, a config home, a colon-separated config list, a
// data home, a colon-separated data list, and a colon-separated desktop list.
struct PathsRow {
    const char *name;
    PortalPlaces places;
    // The full expected list: its order and its length are both compared.
    std::vector<std::string> paths;
};

// In the second row every folder gives one file per desktop, lower-cased, before its plain
// portals.conf. /etc/xdg-desktop-portal and /usr/share/xdg-desktop-portal still follow the listed
// folders. In the third row "rel" is relative and dropped, and /c, /etc and /usr/share each appear
// once though named twice.
const PathsRow paths_rows[] = {
    {"defaults_from_home",
     {"/h", "", "", "", "", ""},
     {"/h/.config/xdg-desktop-portal/portals.conf", "/etc/xdg/xdg-desktop-portal/portals.conf",
      "/etc/xdg-desktop-portal/portals.conf", "/h/.local/share/xdg-desktop-portal/portals.conf",
      "/usr/local/share/xdg-desktop-portal/portals.conf", "/usr/share/xdg-desktop-portal/portals.conf"}},
    {"each_desktop_lower_case_before_portals_conf_in_each_folder",
     {"/h", "/c", "/d1:/d2", "/dh", "/s", "ubuntu:GNOME"},
     {"/c/xdg-desktop-portal/ubuntu-portals.conf", "/c/xdg-desktop-portal/gnome-portals.conf",
      "/c/xdg-desktop-portal/portals.conf", "/d1/xdg-desktop-portal/ubuntu-portals.conf",
      "/d1/xdg-desktop-portal/gnome-portals.conf", "/d1/xdg-desktop-portal/portals.conf",
      "/d2/xdg-desktop-portal/ubuntu-portals.conf", "/d2/xdg-desktop-portal/gnome-portals.conf",
      "/d2/xdg-desktop-portal/portals.conf", "/etc/xdg-desktop-portal/ubuntu-portals.conf",
      "/etc/xdg-desktop-portal/gnome-portals.conf", "/etc/xdg-desktop-portal/portals.conf",
      "/dh/xdg-desktop-portal/ubuntu-portals.conf", "/dh/xdg-desktop-portal/gnome-portals.conf",
      "/dh/xdg-desktop-portal/portals.conf", "/s/xdg-desktop-portal/ubuntu-portals.conf",
      "/s/xdg-desktop-portal/gnome-portals.conf", "/s/xdg-desktop-portal/portals.conf",
      "/usr/share/xdg-desktop-portal/ubuntu-portals.conf", "/usr/share/xdg-desktop-portal/gnome-portals.conf",
      "/usr/share/xdg-desktop-portal/portals.conf"}},
    {"relative_and_repeated_folders_once_or_never",
     {"/h", "/c", "rel:/c:/etc", "/dh", "/usr/share", ""},
     {"/c/xdg-desktop-portal/portals.conf", "/etc/xdg-desktop-portal/portals.conf",
      "/dh/xdg-desktop-portal/portals.conf", "/usr/share/xdg-desktop-portal/portals.conf"}},
};

class ConfPaths : public testing::TestWithParam<PathsRow> {};

TEST_P(ConfPaths, are_tried_in_the_portals_order)
{
    EXPECT_EQ(conf_paths(GetParam().places), GetParam().paths);
}

INSTANTIATE_TEST_SUITE_P(portal, ConfPaths, testing::ValuesIn(paths_rows), row_name<PathsRow>);

// .portal files as Debian 13 installs them, and two that no backend ships.
const PortalFile gnome{"gnome.portal", "[portal]\nDBusName=org.freedesktop.impl.portal.desktop.gnome\n"
                                       "Interfaces=org.freedesktop.impl.portal.Settings;"
                                       "org.freedesktop.impl.portal.FileChooser;\nUseIn=gnome\n"};
// Its lines end in CR LF. Row old_crlf_lines still expects its UseIn and Interfaces keys to be
// read.
const PortalFile gtk{"gtk.portal", "[portal]\r\nDBusName=org.freedesktop.impl.portal.desktop.gtk\r\n"
                                   "Interfaces=org.freedesktop.impl.portal.FileChooser;\r\nUseIn=gnome\r\n"};
const PortalFile kde{"kde.portal", "[portal]\nDBusName=org.freedesktop.impl.portal.desktop.kde\n"
                                   "Interfaces=org.freedesktop.impl.portal.FileChooser;\nUseIn=KDE\n"};
const PortalFile lxqt{"lxqt.portal", "[portal]\nDBusName=org.freedesktop.impl.portal.desktop.lxqt\n"
                                     "Interfaces=org.freedesktop.impl.portal.FileChooser;\nUseIn=LXQt\n"};
// Names the Settings interface but no FileChooser, so rows expect it to be passed over even when a
// conf names it first.
const PortalFile settings_only{"a.portal", "[portal]\nDBusName=org.freedesktop.impl.portal.desktop.a\n"
                                           "Interfaces=org.freedesktop.impl.portal.Settings;\nUseIn=gnome\n"};
// Same keys as a chooser file, but under a group other than [portal].
// old_keys_of_another_group_are_not_read expects no pick from it.
const PortalFile other_group{"a.portal", "[other]\nDBusName=org.freedesktop.impl.portal.desktop.a\n"
                                         "Interfaces=org.freedesktop.impl.portal.FileChooser;\nUseIn=gnome\n"};
// The four backend files most pick rows start from.
const std::vector<PortalFile> trixie = {gnome, gtk, kde, lxqt};

// The first path conf_paths gives for home "/h" with the other places empty, which is how the pick
// test fills them.
const char user_conf[] = "/h/.config/xdg-desktop-portal/portals.conf";
// A desktop-named conf in the last default folder. It only counts when the desktop list holds that
// desktop, as the m6 and another_desktops_conf rows show.
const char lxqt_conf[] = "/usr/share/xdg-desktop-portal/lxqt-portals.conf";
const char lxqt_says[] = "[preferred]\ndefault=lxqt;gtk;\n";
const char gnome_conf[] = "/usr/share/xdg-desktop-portal/gnome-portals.conf";

const char gnome_bus[] = "org.freedesktop.impl.portal.desktop.gnome";
const char gtk_bus[] = "org.freedesktop.impl.portal.desktop.gtk";
const char kde_bus[] = "org.freedesktop.impl.portal.desktop.kde";

// Builds the expected "from" text, e.g. "kde.portal, named in
// /h/.config/xdg-desktop-portal/portals.conf".
std::string named_in(const char *file, const char *conf)
{
    return std::string(file) + ", named in " + conf;
}

// One pick case: the rule to apply, the desktop list, the .portal files and confs found, and the
// expected pick.
struct PickRow {
    const char *name;
    PickRule rule;
    // Colon-separated, matched in list order; "" means no desktop at all.
    const char *desktops;
    FoundFiles files;
    // nullopt when no chooser backend may be used.
    std::optional<PickedChooser> picked;
};

PickedChooser picked(const char *bus_name, std::string from)
{
    return {bus_name, std::move(from)};
}

// Traces. In m3, default=absent names no .portal file, so the UseIn line of gnome.portal decides.
// In m4 the FileChooser key beats default. In m6 the desktop is sway: lxqt_conf is not its conf
// and no UseIn matches, so gtk.portal is taken as the last resort. Under use_in, {gtk, gnome}
// still gives gnome.portal, so files are tried by name rather than in the order given. "none" and
// "*" both give no pick.
const PickRow pick_rows[] = {
    // Set-ups M1 to M8 of portal 1.20, with LXQt's own conf installed beside
    // (M6b is M6's pick with GTK's backend not on the bus).
    {"m1_use_in_for_gnome", PickRule::config, "GNOME", {trixie, {{lxqt_conf, lxqt_says}}},
     picked(gnome_bus, "gnome.portal")},
    {"m2_default_names_gnome", PickRule::config, "sway",
     {trixie, {{user_conf, "[preferred]\ndefault=gnome\n"}, {lxqt_conf, lxqt_says}}},
     picked(gnome_bus, named_in("gnome.portal", user_conf))},
    {"m3_a_missing_backend_is_skipped_then_use_in", PickRule::config, "GNOME",
     {trixie, {{user_conf, "[preferred]\ndefault=absent\n"}}}, picked(gnome_bus, "gnome.portal")},
    {"m4_the_choosers_own_key_before_default", PickRule::config, "GNOME",
     {trixie, {{user_conf, "[preferred]\ndefault=gtk\norg.freedesktop.impl.portal.FileChooser=kde\n"}}},
     picked(kde_bus, named_in("kde.portal", user_conf))},
    {"m5_use_in_for_kde", PickRule::config, "KDE", {trixie, {}}, picked(kde_bus, "kde.portal")},
    {"use_in_each_desktop_before_the_next", PickRule::config, "KDE:GNOME", {trixie, {}}, picked(kde_bus, "kde.portal")},
    {"m6_gtk_is_the_last_resort", PickRule::config, "sway", {trixie, {{lxqt_conf, lxqt_says}}},
     picked(gtk_bus, "gtk.portal, the last resort")},
    {"m7_gnome_alone", PickRule::config, "GNOME", {{gnome}, {}}, picked(gnome_bus, "gnome.portal")},
    {"m8_the_first_named_backend_there_and_no_further", PickRule::config, "GNOME",
     {trixie, {{user_conf, "[preferred]\ndefault=gnome;gtk;\n"}}}, picked(gnome_bus, named_in("gnome.portal", user_conf))},
    // The conf found first, and only that one.
    {"another_desktops_conf_changes_nothing", PickRule::config, "GNOME",
     {trixie, {{lxqt_conf, "[preferred]\ndefault=lxqt\n"}}}, picked(gnome_bus, "gnome.portal")},
    {"the_desktops_own_conf", PickRule::config, "LXQt", {trixie, {{lxqt_conf, "[preferred]\ndefault=kde\n"}}},
     picked(kde_bus, named_in("kde.portal", lxqt_conf))},
    {"the_users_conf_before_the_desktops", PickRule::config, "GNOME",
     {trixie, {{user_conf, "[preferred]\ndefault=kde\n"}, {gnome_conf, "[preferred]\ndefault=gnome;gtk;\n"}}},
     picked(kde_bus, named_in("kde.portal", user_conf))},
    {"the_desktops_conf_before_portals_conf_in_one_folder", PickRule::config, "GNOME",
     {trixie, {{"/usr/share/xdg-desktop-portal/portals.conf", "[preferred]\ndefault=kde\n"},
               {gnome_conf, "[preferred]\ndefault=gtk\n"}}},
     picked(gtk_bus, named_in("gtk.portal", gnome_conf))},
    {"a_backend_without_a_chooser_is_skipped", PickRule::config, "sway",
     {{settings_only, gtk, kde}, {{user_conf, "[preferred]\ndefault=a;kde\n"}}},
     picked(kde_bus, named_in("kde.portal", user_conf))},
    {"a_conf_without_preferences_leaves_it_to_use_in", PickRule::config, "KDE",
     {trixie, {{user_conf, "[other]\ndefault=gnome\n"}}}, picked(kde_bus, "kde.portal")},
    {"none_offers_no_chooser", PickRule::config, "GNOME",
     {trixie, {{user_conf, "[preferred]\norg.freedesktop.impl.portal.FileChooser=none\n"}}}, std::nullopt},
    {"any_is_not_said", PickRule::config, "GNOME", {trixie, {{user_conf, "[preferred]\ndefault=*\n"}}}, std::nullopt},
    {"no_gtk_for_the_last_resort", PickRule::config, "sway", {{gnome, kde}, {}}, std::nullopt},
    // Portal 1.16: UseIn alone.
    {"old_first_by_name_of_those_for_the_desktop", PickRule::use_in, "GNOME", {{gtk, gnome}, {}},
     picked(gnome_bus, "gnome.portal")},
    {"old_reads_no_conf", PickRule::use_in, "GNOME", {trixie, {{user_conf, "[preferred]\ndefault=kde\n"}}},
     picked(gnome_bus, "gnome.portal")},
    {"old_desktop_matched_with_case_ignored", PickRule::use_in, "kde", {{kde, gtk}, {}}, picked(kde_bus, "kde.portal")},
    {"old_each_desktop_of_a_list", PickRule::use_in, "ubuntu:KDE", {{kde}, {}}, picked(kde_bus, "kde.portal")},
    {"old_each_desktop_before_the_next", PickRule::use_in, "KDE:GNOME", {{gnome, kde}, {}}, picked(kde_bus, "kde.portal")},
    {"old_crlf_lines", PickRule::use_in, "GNOME", {{gtk}, {}}, picked(gtk_bus, "gtk.portal")},
    {"old_one_without_a_chooser_is_passed_over", PickRule::use_in, "GNOME", {{settings_only, gtk}, {}},
     picked(gtk_bus, "gtk.portal")},
    {"old_keys_of_another_group_are_not_read", PickRule::use_in, "GNOME", {{other_group}, {}}, std::nullopt},
    {"old_no_file_for_the_desktop_leaves_it_to_any", PickRule::use_in, "sway", {trixie, {}}, std::nullopt},
    {"old_no_desktop", PickRule::use_in, "", {{gnome}, {}}, std::nullopt},
    {"old_no_files", PickRule::use_in, "GNOME", {}, std::nullopt},
};

class PickedChooserRule : public testing::TestWithParam<PickRow> {};

TEST_P(PickedChooserRule, picks_as_the_portal_of_that_version_does)
{
    const PickRow &row = GetParam();
    // Only home and the desktops are set, so user_conf, lxqt_conf and gnome_conf all fall in the
    // folders conf_paths gives.
    PortalPlaces places{"/h", "", "", "", "", row.desktops};
    std::optional<PickedChooser> pick = picked_chooser(row.files, places, row.rule);
    // Asserted first, so row.picked is only dereferenced when both sides hold a pick. On failure
    // the message shows the bus name picked, or "none".
    ASSERT_EQ(pick.has_value(), row.picked.has_value()) << (pick ? pick->bus_name : "none");
    if (pick) {
        EXPECT_EQ(pick->bus_name, row.picked->bus_name);
        EXPECT_EQ(pick->from, row.picked->from);
    }
}

INSTANTIATE_TEST_SUITE_P(portal, PickedChooserRule, testing::ValuesIn(pick_rows), row_name<PickRow>);

// A literal's bytes, NULs within kept, its terminating NUL left off.
template <size_t size> std::string bytes(const char (&text)[size])
{
    // size counts the literal's terminating NUL. Dropping only that one keeps the NULs inside,
    // which a const char* constructor would stop at.
    return std::string(text, size - 1);
}

struct VersionRow {
    const char *name;
    std::string bytes;
    // nullopt when the rows expect no version to be found.
    std::optional<std::string> version; // "X.Y.Z"
};

// As the rows expect: the string stands alone between NULs or at the start, may end in one
// newline, and its digits follow one space. Two parts give micro 0. Copies that agree count once,
// copies that differ give none, and a string with no NUL after it gives none.
const VersionRow version_rows[] = {
    // Debian 13's and 12's, as their executables hold them.
    {"today", bytes("\x7f" "ELF\0portal\0xdg-desktop-portal 1.20.3\n\0No session"), "1.20.3"},
    {"debian_12", bytes("-desktop portal\0xdg-desktop-portal 1.16.0\n\0"), "1.16.0"},
    {"without_the_lines_end", bytes("xdg-desktop-portal 1.18.4\0"), "1.18.4"},
    {"two_lines_are_not_the_version", bytes("\0xdg-desktop-portal 1.20.3\n\n\0"), std::nullopt},
    {"two_parts", bytes("\0xdg-desktop-portal 1.17\0"), "1.17.0"},
    {"the_same_twice", bytes("\0xdg-desktop-portal 1.18.1\0\0xdg-desktop-portal 1.18.1\0"), "1.18.1"},
    {"two_that_differ", bytes("\0xdg-desktop-portal 1.16.0\0\0xdg-desktop-portal 1.20.3\0"), std::nullopt},
    {"a_sentence_is_not_the_version", bytes("\0xdg-desktop-portal 1.20.3 started\0"), std::nullopt},
    {"inside_a_longer_name", bytes("\0libxdg-desktop-portal 1.20.3\0"), std::nullopt},
    {"a_backends_name", bytes("\0xdg-desktop-portal-gtk 1.15.3\0"), std::nullopt},
    {"no_digits", bytes("\0xdg-desktop-portal x.y\0"), std::nullopt},
    {"unterminated_at_the_end", bytes("\0xdg-desktop-portal 1.20.3"), std::nullopt},
    {"none", "a program", std::nullopt},
};

class PortalVersionIn : public testing::TestWithParam<VersionRow> {};

TEST_P(PortalVersionIn, is_the_one_string_it_prints)
{
    const VersionRow &row = GetParam();
    std::optional<PortalVersion> version = version_in_executable(row.bytes);
    std::optional<std::string> said;
    // said stays nullopt when nothing is found, so it compares equal to a row expecting none.
    if (version)
        said = std::to_string(version->major) + "." + std::to_string(version->minor) + "." +
               std::to_string(version->micro);
    EXPECT_EQ(said, row.version);
}

INSTANTIATE_TEST_SUITE_P(portal, PortalVersionIn, testing::ValuesIn(version_rows), row_name<VersionRow>);

TEST(portal, the_version_picks_the_rule_and_none_known_both)
{
    using Rules = std::vector<PickRule>;
    // Versions below 1.17 give use_in, from 1.17 on config. An unknown version gives both, use_in
    // listed first.
    EXPECT_EQ(pick_rules(PortalVersion{1, 16, 0}), Rules{PickRule::use_in});
    EXPECT_EQ(pick_rules(PortalVersion{0, 99, 0}), Rules{PickRule::use_in});
    EXPECT_EQ(pick_rules(PortalVersion{1, 17, 0}), Rules{PickRule::config});
    EXPECT_EQ(pick_rules(PortalVersion{1, 20, 3}), Rules{PickRule::config});
    EXPECT_EQ(pick_rules(PortalVersion{2, 0, 0}), Rules{PickRule::config});
    EXPECT_EQ(pick_rules(std::nullopt), (Rules{PickRule::use_in, PickRule::config}));
}

} // namespace
