/*
 * Tests the background worker and the folder reads built on it. A Worker runs handed jobs in order
 * and keeps done_fd readable until take_done. FolderReads turns a finished read into one
 * folder_read event. perform does a read's work at once on the calling thread. A StopToken's
 * interrupt ends a long read_folder and keeps the count of names read.
 */
#include "terminal/disk/folder_reads.h"
#include "terminal/disk/worker.h"

#include "tests/tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

using namespace comdlg;

namespace {

// Whether fd becomes readable within ms.
bool readable_within(int fd, int ms)
{
    pollfd wait{fd, POLLIN, 0};
    // Checking POLLIN as well keeps a hang-up or error alone from counting as readable.
    return poll(&wait, 1, ms) == 1 && (wait.revents & POLLIN);
}

TEST(worker, does_jobs_in_the_order_handed_and_tells_through_its_fd)
{
    Worker worker;
    std::vector<int> done;
    EXPECT_FALSE(readable_within(worker.done_fd(), 0));
    for (int job = 0; job < 3; ++job)
        worker.hand([&done, job] { done.push_back(job); });
    // finish_all comes first, so done is read only after every job has run.
    worker.finish_all();
    EXPECT_EQ(done, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(readable_within(worker.done_fd(), 1000));
    worker.take_done();
    EXPECT_FALSE(readable_within(worker.done_fd(), 0)) << "taken: nothing more to tell";
}

TEST(folder_reads, a_read_is_answered_with_an_event_once_done)
{
    Worker worker;
    FolderReads reads(worker);
    EXPECT_FALSE(reads.answer());
    reads.start(read_of(tree::root()), 0);
    EXPECT_TRUE(reads.pending());
    // The read runs on the worker; the five seconds only bound a stuck test.
    ASSERT_TRUE(readable_within(worker.done_fd(), 5000));
    std::optional<Event> answer = reads.answer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->action, Action::folder_read);
    EXPECT_EQ(answer->answer->path, tree::root());
    EXPECT_GT(answer->answer->folder->items.size(), 0u);
    EXPECT_FALSE(reads.pending());
    EXPECT_FALSE(reads.answer()) << "each answer once";
}

// What a step asks, done at once: a folder given back while unchanged, a
// few names looked up, a listing in order.
TEST(folder_reads, perform_does_what_the_read_asks)
{
    std::shared_ptr<const Folder> first = perform(read_of(tree::root())).folder;
    // Handing perform the earlier folder lets it give back the very same pointer when nothing
    // changed.
    EXPECT_EQ(perform(read_of(tree::root(), first)).folder, first) << "unchanged: given back unread";
    FolderRead names = read_of(tree::root());
    names.names = std::vector<std::string>{"both.ext", "no_such_name"};
    FolderAnswer found = perform(names);
    ASSERT_TRUE(found.names);
    ASSERT_EQ(found.names->now.items.size(), 1u) << "only the name still there";
    EXPECT_EQ(entry_of(found.names->now, 0).name, "both.ext");
    FolderRead ordered = read_of(tree::root());
    ordered.order = FolderRead::Order{};
    FolderAnswer listed = perform(ordered);
    ASSERT_TRUE(listed.listing);
    EXPECT_EQ(listed.listing->ordered, listed.listing->size()) << "all in order";
}

TEST(stop_token, a_stop_gives_a_long_read_up_and_the_count_is_kept)
{
    std::string path = tree::scratch("twenty_thousand");
    // 20000 files span more than one batch of 16384, and the count expected after the read is the
    // batch's size, not the total.
    for (int i = 0; i < 20000; ++i)
        close(open((path + "/f" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY, 0644));
    StopToken going;
    EXPECT_FALSE(read_folder(path, going.interrupt())->interrupted);
    EXPECT_EQ(going.names_read(), 16384u) << "told at the batch";
    StopToken stopped;
    // A stop asked before the read begins still ends it with interrupted set.
    stopped.request_stop();
    EXPECT_TRUE(read_folder(path, stopped.interrupt())->interrupted);
}

} // namespace
