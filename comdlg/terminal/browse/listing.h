// What the list shows of a folder read: the entries a filter takes, in order.
#pragma once

#include "request/filter.h"
#include "terminal/browse/folder.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace comdlg {

struct ListOptions {
    const Filter *filter = nullptr; // files it does not take are left out; none takes all
    bool show_hidden = false;       // names starting with '.'
    std::string_view prefix;        // when given: only the names, folders too, that start with it (case ignored)
};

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
Listing list_folder(std::shared_ptr<const Folder> folder, const ListOptions &options, size_t first = SIZE_MAX);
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
