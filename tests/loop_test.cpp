// The probe loop, run as a subprocess against the scripted dialog, with
// standard input read from a file and standard output and error written to
// files. Usage: loop_test [gtest flags] [--crlf] [--record32] command...
// where command starts the program (through Wine, for the Windows builds),
// --crlf says that its text mode ends lines with "\r\n" and --record32 that
// it was built for 32-bit Windows, whose record is laid out for 4-byte
// pointers.
#include <windows.h>
#include <commdlg.h>

#include "support/files.h"
#include "support/process.h"
#include "support/program_main.h"
#include "support/scenario.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> program;
bool crlf = false;

// Where the request's fields lie in the record of the target that made the
// program. The 64-bit exe shares the host's layout.
struct RecordLayout {
    size_t size, max_file, flags;
};
const RecordLayout host_record{sizeof(OPENFILENAMEA), offsetof(OPENFILENAMEA, nMaxFile),
                               offsetof(OPENFILENAMEA, Flags)};
const RecordLayout win32_record{88, 32, 52};
RecordLayout record_layout = host_record;

// One call the scripted dialog logged.
struct Call {
    std::string record, filter, defext, file0;
    int next = 0;
    long long out = -1;
};

struct Outcome {
    int status = -1;
    std::string out, err;
    std::vector<Call> calls;
};

void write_file(const fs::path &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string unhex(const std::string &hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

std::vector<Call> parse_calls(const std::string &log)
{
    std::vector<Call> calls;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string key, value;
        Call call;
        while (fields >> key >> value) {
            if (key == "record") call.record = unhex(value);
            else if (key == "filter") call.filter = unhex(value);
            else if (key == "defext") call.defext = unhex(value);
            else if (key == "file0") call.file0 = unhex(value);
            else if (key == "next") call.next = std::stoi(value);
            else if (key == "out") call.out = std::stoll(value);
        }
        calls.push_back(call);
    }
    return calls;
}

// Expected text of the program's streams, in its line ending.
std::string text(std::string lines)
{
    if (!crlf)
        return lines;
    std::string converted;
    for (char c : lines) {
        if (c == '\n')
            converted += '\r';
        converted += c;
    }
    return converted;
}

// Standard output goes to out, or to a file of the run's own when out is -1.
Outcome run_probe(const std::vector<std::string> &script, const std::string &input,
              const std::vector<std::string> &args = {}, int out = -1)
{
    fs::path dir = make_temp_folder("loop_test");
    std::string script_text;
    for (const std::string &step : script)
        script_text += step + "\n";
    write_file(dir / "script.txt", script_text);
    write_file(dir / "in.txt", input);

    Spawn child{program, dir.string(), {{"OPENPROBE_SCRIPT", "script.txt"}, {"OPENPROBE_LOG", "calls.log"}}};
    child.argv.insert(child.argv.end(), args.begin(), args.end());
    child.in = open((dir / "in.txt").c_str(), O_RDONLY);
    child.out = out >= 0 ? dup(out) : open((dir / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    child.err = open((dir / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Outcome run;
    // A child still running after the deadline is killed: a blocked wait fails.
    run.status = wait_exit(spawn(child), std::chrono::seconds(60));
    for (int fd : {child.in, child.out, child.err})
        close(fd);
    run.out = read_file(dir / "out.txt");
    run.err = read_file(dir / "err.txt");
    run.calls = parse_calls(read_file(dir / "calls.log"));
    fs::remove_all(dir);
    return run;
}

// What a run is given besides the script: its standard input and arguments.
struct Given {
    std::string input;
    std::vector<std::string> args = {};
};

struct Streams {
    std::string out, err;
    int status;
};

// The steps are the scripted dialog's lines, one a pass.
using LoopCase = Scenario<std::string, Given, Streams>;

const std::string path_259 = "C:\\" + std::string(250, 'a') + "\\b.txt";

const LoopCase scenarios[] = {
    {"cancel_at_once", {""}, {"cancel"}, {"", "", 0}},
    {"notes_txt", {"\n"}, {"confirm 8 14 C:\\data\\notes.txt", "cancel"}, {"C:\\data\\notes.txt, 8, 14\n", "", 0}},
    {"two_files_in_order", {"\n\n"},
     {"confirm 8 14 C:\\data\\notes.txt", "confirm 8 0 C:\\data\\README", "cancel"},
     {"C:\\data\\notes.txt, 8, 14\nC:\\data\\README, 8, 0\n", "", 0}},
    {"offsets_printed_unsigned", {""},
     {"confirm 65535 65535 C:\\x", "confirm 32768 40000 C:\\y", "cancel"},
     {"C:\\x, 65535, 65535\nC:\\y, 32768, 40000\n", "", 0}},
    {"offsets_printed_as_returned", {""},
     {"confirm 8 0 C:\\data\\README", "confirm 12 3 C:\\a.b", "confirm 0 0 ", "cancel"},
     {"C:\\data\\README, 8, 0\nC:\\a.b, 12, 3\n, 0, 0\n", "", 0}},
    {"path_of_259_characters", {""}, {"confirm 254 256 " + path_259, "cancel"}, {path_259 + ", 254, 256\n", "", 0}},
    {"end_of_input_never_blocks", {""},
     {"confirm 3 5 C:\\a.b", "confirm 3 5 C:\\c.d", "confirm 3 5 C:\\e.f", "cancel"},
     {"C:\\a.b, 3, 5\nC:\\c.d, 3, 5\nC:\\e.f, 3, 5\n", "", 0}},
    {"arguments_change_nothing", {"", {"--help", "two words", "/?", "C:\\data\\other.txt"}},
     {"confirm 8 14 C:\\data\\notes.txt", "cancel"}, {"C:\\data\\notes.txt, 8, 14\n", "", 0}},
    {"buffer_too_small_fails", {""}, {"fail 0x3003"},
     {"", "openprobe: the file-open dialog failed: FNERR_BUFFERTOOSMALL (0x3003)\n", 1}},
    {"failure_after_a_choice", {""}, {"confirm 3 5 C:\\a.b", "fail 0xFFFF"},
     {"C:\\a.b, 3, 5\n", "openprobe: the file-open dialog failed: CDERR_DIALOGFAILURE (0xFFFF)\n", 1}},
    {"struct_size_fails", {""}, {"fail 1"},
     {"", "openprobe: the file-open dialog failed: CDERR_STRUCTSIZE (0x0001)\n", 1}},
    {"unknown_code_fails", {""}, {"fail 0x1234"},
     {"", "openprobe: the file-open dialog failed: unknown error (0x1234)\n", 1}},
};

class LoopScenario : public testing::TestWithParam<LoopCase> {};

TEST_P(LoopScenario, writes_the_expected_streams_and_status)
{
    const LoopCase &s = GetParam();
    Outcome run = run_probe(s.steps, s.setup.input, s.setup.args);
    EXPECT_EQ(run.out, text(s.expected.out));
    EXPECT_EQ(run.err, text(s.expected.err));
    EXPECT_EQ(run.status, s.expected.status);
}

INSTANTIATE_TEST_SUITE_P(loop, LoopScenario, testing::ValuesIn(scenarios), ScenarioName());

void put_dword(std::string &record, size_t at, uint32_t value)
{
    for (size_t i = 0; i < 4; ++i)
        record[at + i] = static_cast<char>(value >> 8 * i);
}

// The record as the request table gives it, with its three pointers zeroed.
std::string expected_record()
{
    std::string record(record_layout.size, '\0');
    put_dword(record, 0, static_cast<uint32_t>(record_layout.size));
    put_dword(record, record_layout.max_file, 260);
    put_dword(record, record_layout.flags, 0x81804);
    return record;
}

TEST(loop, hands_over_the_same_request_every_pass)
{
    static const char filter[] = "EXT Files (*.ext)\0*.ext\0Text Files (*.txt)\0*.txt\0";
    Outcome run = run_probe({"confirm 8 14 C:\\data\\notes.txt", "confirm 3 0 C:\\x", "fail 0x3003", "cancel"},
                        "");
    ASSERT_EQ(run.calls.size(), 3u);
    for (size_t i = 0; i < run.calls.size(); ++i) {
        SCOPED_TRACE("pass " + std::to_string(i + 1));
        const Call &call = run.calls[i];
        EXPECT_EQ(call.record, expected_record());
        EXPECT_EQ(call.filter, std::string(filter, sizeof filter));
        EXPECT_EQ(call.filter.size(), 50u);
        EXPECT_EQ(call.defext, "txt");
        EXPECT_EQ(call.file0, std::string(1, '\0'));
    }
}

TEST(loop, takes_one_character_of_input_per_pass)
{
    // "ab" and Enter answer the first report; "c" stands for the next key.
    Outcome run = run_probe({"confirm 3 5 C:\\a.b", "confirm 3 5 C:\\a.b", "confirm 3 5 C:\\a.b",
                         "confirm 3 5 C:\\a.b", "confirm 3 5 C:\\a.b", "cancel"},
                        "ab\nc");
    std::vector<int> next;
    for (const Call &call : run.calls)
        next.push_back(call.next);
    EXPECT_EQ(next, (std::vector<int>{'a', 'b', '\n', 'c', EOF, EOF}));
    EXPECT_EQ(run.status, 0);
}

TEST(loop, output_to_a_file_is_complete_at_exit)
{
    // Far more than one stdio buffer, ended by a cancel and by a failure.
    for (const char *last : {"cancel", "fail 0xFFFF"}) {
        SCOPED_TRACE(last);
        std::vector<std::string> script;
        std::string expected;
        for (int i = 0; i < 400; ++i) {
            std::string path = "C:\\" + std::string(200, 'd') + "\\file" + std::to_string(i) + ".txt";
            script.push_back("confirm 204 " + std::to_string(path.size() - 3) + " " + path);
            expected += path + ", 204, " + std::to_string(path.size() - 3) + "\n";
        }
        script.push_back(last);
        Outcome run = run_probe(script, "");
        EXPECT_EQ(run.out, text(expected));
    }
}

const std::vector<std::string> two_files = {"confirm 8 14 C:\\data\\notes.txt", "confirm 3 5 C:\\a.b", "cancel"};

TEST(loop, each_report_is_in_the_file_before_the_next_dialog)
{
    const std::string first = text("C:\\data\\notes.txt, 8, 14\n"), second = text("C:\\a.b, 3, 5\n");
    Outcome run = run_probe(two_files, "\n\n");
    std::vector<long long> sizes;
    for (const Call &call : run.calls)
        sizes.push_back(call.out);
    EXPECT_EQ(sizes, (std::vector<long long>{0, static_cast<long long>(first.size()),
                                             static_cast<long long>((first + second).size())}));
}

TEST(loop, a_signal_in_a_later_dialog_keeps_the_reports_confirmed)
{
    Outcome run = run_probe({"confirm 8 14 C:\\data\\notes.txt", "confirm 3 5 C:\\a.b",
                             "raise " + std::to_string(SIGTERM)},
                            "");
    EXPECT_EQ(run.out, text("C:\\data\\notes.txt, 8, 14\nC:\\a.b, 3, 5\n"));
    // The C runtime on Windows ends the process with 3 for a raised signal.
    EXPECT_EQ(run.status, crlf ? 3 : 128 + SIGTERM);
}

TEST(loop, a_full_device_ends_the_run_with_the_cause)
{
    int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    Outcome run = run_probe(two_files, "\n\n", {}, full);
    close(full);
    EXPECT_EQ(run.err, text("openprobe: cannot write the report: No space left on device\n"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.calls.size(), 1u) << "no dialog after a failed write";
}

TEST(loop, a_closed_pipe_ends_the_run)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);
    Outcome run = run_probe(two_files, "\n\n", {}, fds[1]);
    close(fds[1]);
    if (crlf) {
        // Windows has no SIGPIPE: the write fails.
        EXPECT_EQ(run.err.rfind("openprobe: cannot write the report: ", 0), 0u) << run.err;
        EXPECT_EQ(run.status, 1);
    } else {
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 128 + SIGPIPE);
    }
    EXPECT_EQ(run.calls.size(), 1u) << "no dialog after a failed write";
}

// Where this machine cannot run the program at all, the 32-bit runner says
// why: then every test is skipped.
class RunsHere : public testing::Environment {
public:
    void SetUp() override
    {
        Outcome run = run_probe({"cancel"}, "");
        if (run.status == cannot_run_here)
            GTEST_SKIP() << run.err;
    }
};

bool take_option(const std::string &word)
{
    if (word == "--crlf")
        crlf = true;
    else if (word == "--record32")
        record_layout = win32_record;
    else
        return false;
    return true;
}

bool start(const std::vector<std::string> &command)
{
    program = command;
    testing::AddGlobalTestEnvironment(new RunsHere);
    return true;
}

} // namespace

const ProgramTest this_test = {"loop_test [--crlf] [--record32] command...", take_option, nullptr, start};
