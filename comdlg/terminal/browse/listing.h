// Reading one folder for the dialog's list, and what the list shows of it.
#pragma once

#include "request/filter.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace comdlg {

// What readdir tells of an entry (a link is looked up only to learn whether
// it leads to a folder).
enum class EntryType : unsigned char { file, folder, link, fifo, socket, device };

struct Entry {
    std::string_view name;
    bool folder = false; // a folder, or a link to one
    EntryType type = EntryType::file;
};

// Every entry of a folder as it was read, the names in one arena.
struct Folder {
    struct Item {
        uint32_t name;   // offset in names
        uint8_t length;  // a name has at most 255 bytes
        EntryType type;
        bool folder;
    };
    std::string names;
    std::vector<Item> items;
    int error = 0;        // errno of a folder that could not be read; items then empty
    bool interrupted = false; // the read was given up for a key; items then empty
    timespec modified{};  // the folder's modification time when its read began
    bool timed = true;    // entries that come or go move that time (not in /proc and the like)
};

void add_entry(Folder &folder, std::string_view name, EntryType type, bool is_folder);
Entry entry_of(const Folder &folder, size_t item);

// Returns true when the user asked to stop (a long read checks between batches).
using Interrupt = std::function<bool()>;

// Reads a folder with the entry types readdir gives; only links and entries
// of unknown type are looked up, several at a time, to tell folders from
// files. "." and ".." are left out; dot-files are kept.
std::shared_ptr<const Folder> read_folder(const std::string &path, const Interrupt &interrupted = {});

// Whether a folder read earlier is still what path holds; never known of a
// folder that is not timed.
bool unchanged(const Folder &folder, const std::string &path);

// A folder after some of its names changed on disk. Each changed name is
// looked up again: its item is dropped, and added anew at the end if the
// name is still there. The other items keep their order.
struct FolderUpdate {
    static constexpr uint32_t gone = UINT32_MAX;
    std::shared_ptr<const Folder> folder;
    int error = 0;                 // the folder could not be opened; folder is then the old one
    std::vector<uint32_t> dropped; // old items, ascending
    uint32_t first_added = 0;

    // The new index of an old item, or gone.
    uint32_t item(uint32_t old) const;
};
// A folder no one else holds is changed in place.
FolderUpdate update_folder(std::shared_ptr<const Folder> old, const std::string &path,
                           const std::vector<std::string> &names);

struct ListOptions {
    const Filter *filter = nullptr; // files it does not take are left out; none takes all
    bool show_hidden = false;       // names starting with '.'
    std::string_view prefix;        // when given: only the names, folders too, that start with it (case ignored)
};

// Whether name starts with prefix, case ignored.
bool starts_with_folded(std::string_view name, std::string_view prefix);

// Whether the list shows an entry, the options worked out once, kept with
// their own copy of the prefix.
class Takes {
public:
    explicit Takes(const ListOptions &options);
    bool operator()(const Entry &entry) const;

private:
    bool hidden_;
    std::string prefix_;
    FilterMatcher matches_;
};

// What the list shows: folders first, then files, each in natural order.
struct Listing {
    std::shared_ptr<const Folder> folder;
    std::vector<uint32_t> listed; // items of folder
    size_t ordered = 0;          // listed[0, ordered) are in order; the rest follow, unordered
    // The rest is ordered in steps: slices of it are sorted, then merged
    // into the rows in order a part at a time.
    struct Slice {
        size_t next, end; // in rest
    };
    struct {
        size_t from = 0, sorted = 0;  // the slices start at listed[from] and are sorted up to listed[sorted]
        std::vector<uint32_t> rest;   // once every slice is sorted: the rest, slice after slice
        std::vector<Slice> slices;    // a heap of the slices not yet merged, by their next entry
    } ordering;
    // Or taken from the folder's whole order, a part at a time: listed then
    // holds the entries taken so far, all in order.
    struct {
        std::shared_ptr<const std::vector<uint32_t>> order; // none once every entry was looked at
        size_t next = 0;                                    // the next entry of order to look at
        std::optional<Takes> takes;
    } taking;

    size_t size() const { return listed.size(); }
    bool empty() const { return listed.empty(); }
    Entry operator[](size_t index) const { return entry_of(*folder, listed[index]); }
};

// The entries of folder that options take, the first `first` of them in
// order (a screenful is enough to draw); order_rest orders the others.
Listing show_folder(std::shared_ptr<const Folder> folder, const ListOptions &options, size_t first = SIZE_MAX);
void order_rest(Listing &listing);
// The entries of folder that options take, from order (every entry of the
// folder, in the list's order): the first `first` at once, the others in
// steps as order_more takes them.
Listing take_in_order(std::shared_ptr<const Folder> folder, std::shared_ptr<const std::vector<uint32_t>> order,
                      const ListOptions &options, size_t first);
// Whether order_more has more to do.
bool left_to_order(const Listing &listing);
// Puts at least the first count entries in order.
void order_at_least(Listing &listing, size_t count);
// Orders some more of the rest, a step of a few milliseconds however long
// the list; false once all is in order.
bool order_more(Listing &listing);

// Keeps a listing of update's old folder, all in order, in step with it:
// dropped items leave, added ones that options take come in at their place.
void update_listing(Listing &listing, const FolderUpdate &update, const ListOptions &options);

// Natural, case-insensitive order: "file2" before "file10". Names equal but
// for case, or for leading zeros, fall back to their bytes.
bool natural_less(std::string_view a, std::string_view b);

} // namespace comdlg
