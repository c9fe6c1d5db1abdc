#include "terminal/browse/listing.h"

#include "request/letter_case.h"
#include "terminal/tunables.h"

#include <algorithm>

namespace comdlg {

namespace {

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Bytes in order as unsigned, so that UTF-8 comes after ASCII.
unsigned char folded_byte(char c)
{
    return static_cast<unsigned char>(ascii_lower(c));
}

// Where the comparison of a and b can start: the end of their common bytes,
// moved back to the start of the number it falls in. The bytes before
// compare equal however they are read.
size_t common_start(std::string_view a, std::string_view b)
{
    size_t most = std::min(a.size(), b.size()), at = 0;
    while (at < most && a[at] == b[at])
        ++at;
    while (at > 0 && is_digit(a[at - 1]))
        --at;
    return at;
}

// <0, 0 or >0 as a comes before, with or after b, ignoring case and zeros.
int natural_compare(std::string_view a, std::string_view b)
{
    size_t i = common_start(a, b), j = i;
    while (i < a.size() && j < b.size()) {
        if (is_digit(a[i]) && is_digit(b[j])) {
            while (i < a.size() && a[i] == '0') ++i;
            while (j < b.size() && b[j] == '0') ++j;
            size_t end_a = i, end_b = j;
            while (end_a < a.size() && is_digit(a[end_a])) ++end_a;
            while (end_b < b.size() && is_digit(b[end_b])) ++end_b;
            if (end_a - i != end_b - j)
                return end_a - i < end_b - j ? -1 : 1;
            if (int order = a.substr(i, end_a - i).compare(b.substr(j, end_b - j)))
                return order;
            i = end_a;
            j = end_b;
            continue;
        }
        if (folded_byte(a[i]) != folded_byte(b[j]))
            return folded_byte(a[i]) < folded_byte(b[j]) ? -1 : 1;
        ++i;
        ++j;
    }
    return (i < a.size()) - (j < b.size());
}

} // namespace

namespace {

auto by_name(const Folder &folder)
{
    return [&folder](uint32_t a, uint32_t b) {
        return natural_less(entry_of(folder, a).name, entry_of(folder, b).name);
    };
}

// Puts the first `count` of [from, to) in order, the rest after them.
void order_first(const Folder &folder, std::vector<uint32_t>::iterator from, std::vector<uint32_t>::iterator to,
                 size_t count)
{
    if (count >= static_cast<size_t>(to - from))
        std::sort(from, to, by_name(folder));
    else
        std::partial_sort(from, from + static_cast<long>(count), to, by_name(folder));
}

size_t folders_in(const Listing &listing)
{
    return static_cast<size_t>(
        std::partition_point(listing.listed.begin(), listing.listed.end(),
                             [&](uint32_t item) { return listing.folder->items[item].folder; }) -
        listing.listed.begin());
}

bool hidden_shown(const ListOptions &options)
{
    return options.show_hidden || (!options.prefix.empty() && options.prefix[0] == '.');
}

} // namespace

Takes::Takes(const ListOptions &options)
    : hidden_(hidden_shown(options)), prefix_(options.prefix), matches_(options.filter)
{
}

bool Takes::operator()(const Entry &entry) const
{
    if (entry.name[0] == '.' && !hidden_)
        return false;
    if (!prefix_.empty())
        return starts_with_ignoring_case(entry.name, prefix_);
    return entry.folder || matches_(entry.name);
}

Listing list_folder(std::shared_ptr<const Folder> folder, const ListOptions &options, size_t first)
{
    Listing listing;
    // The files go straight into room for every entry (untouched room
    // costs nothing), the few folders in front of them once all are seen:
    // nothing grows or is copied whole.
    std::vector<uint32_t> &listed = listing.listed, folders;
    listed.reserve(folder->items.size());
    Takes takes(options);
    for (uint32_t item = 0; item < folder->items.size(); ++item) {
        Entry entry = entry_of(*folder, item);
        if (takes(entry))
            (entry.folder ? folders : listed).push_back(item);
    }
    listed.insert(listed.begin(), folders.begin(), folders.end());
    auto files = listed.begin() + static_cast<long>(folders.size());
    order_first(*folder, listed.begin(), files, first);
    if (first > folders.size())
        order_first(*folder, files, listed.end(), first - folders.size());
    listing.ordered = std::min(first, listed.size());
    listing.folder = std::move(folder);
    return listing;
}

namespace {

// Folders first, then names in order: the order of the whole list.
auto in_list_order(const Folder &folder)
{
    return [&folder, by = by_name(folder)](uint32_t a, uint32_t b) {
        bool folder_a = folder.items[a].folder, folder_b = folder.items[b].folder;
        return folder_a != folder_b ? folder_a : by(a, b);
    };
}

} // namespace

namespace {

// Whether the slice a comes after b, for a heap whose top is the least.
auto slice_after(const Listing &listing)
{
    return [&rest = listing.ordering.rest, order = in_list_order(*listing.folder)](const Listing::Slice &a,
                                                                                  const Listing::Slice &b) {
        return order(rest[b.next], rest[a.next]);
    };
}

// Once every slice is sorted, the rest is copied out of listed, a part a
// step (new memory is slow to touch the first time), to be merged back
// into it row by row; the last part makes the heap of the slices.
void copy_rest(Listing &listing)
{
    auto &step = listing.ordering;
    size_t total = listing.listed.size() - step.from;
    if (step.rest.empty())
        step.rest.reserve(total);
    auto from = listing.listed.begin() + static_cast<long>(step.from + step.rest.size());
    step.rest.insert(step.rest.end(), from, from + static_cast<long>(std::min(touch_step, total - step.rest.size())));
    if (step.rest.size() < total)
        return;
    for (size_t next = 0; next < step.rest.size(); next += order_step)
        step.slices.push_back({next, std::min(next + order_step, step.rest.size())});
    std::make_heap(step.slices.begin(), step.slices.end(), slice_after(listing));
}

// Merges the least entries of the slices into the rows in order until
// count are; all merged, the steps are over.
void merge_until(Listing &listing, size_t count)
{
    auto &step = listing.ordering;
    auto after = slice_after(listing);
    while (listing.ordered < count && !step.slices.empty()) {
        std::pop_heap(step.slices.begin(), step.slices.end(), after);
        Listing::Slice &least = step.slices.back();
        listing.listed[listing.ordered++] = step.rest[least.next++];
        if (least.next < least.end)
            std::push_heap(step.slices.begin(), step.slices.end(), after);
        else
            step.slices.pop_back();
    }
    if (step.slices.empty()) {
        listing.ordered = listing.listed.size();
        step = {};
    }
}

// Puts listed[ordered, count) in order, the rest after it unordered.
void order_first_of_rest(Listing &listing, size_t count)
{
    auto begin = listing.listed.begin();
    std::partial_sort(begin + static_cast<long>(listing.ordered), begin + static_cast<long>(count),
                      listing.listed.end(), in_list_order(*listing.folder));
    listing.ordered = count;
}

} // namespace

namespace {

// Takes entries from the whole order until count are listed, looking at
// `most` entries at most; once every entry was looked at, the taking ends.
void take(Listing &listing, size_t count, size_t most)
{
    auto &taking = listing.taking;
    const std::vector<uint32_t> &order = *taking.order;
    size_t end = order.size() - taking.next > most ? taking.next + most : order.size();
    while (listing.listed.size() < count && taking.next < end) {
        uint32_t item = order[taking.next++];
        if ((*taking.takes)(entry_of(*listing.folder, item)))
            listing.listed.push_back(item);
    }
    listing.ordered = listing.listed.size();
    if (taking.next == order.size())
        taking = {};
}

} // namespace

Listing take_in_order(std::shared_ptr<const Folder> folder, std::shared_ptr<const std::vector<uint32_t>> order,
                      const ListOptions &options, size_t first)
{
    Listing listing;
    listing.folder = std::move(folder);
    listing.taking.order = std::move(order);
    listing.taking.takes.emplace(options);
    take(listing, first, SIZE_MAX);
    return listing;
}

bool left_to_order(const Listing &listing)
{
    return listing.ordered < listing.listed.size() || listing.taking.order;
}

// The rest, listed[ordered, end), follows every ordered entry, so it is put in
// order by itself: each step sorts one slice, copies a part of the rest, or
// merges a few hundred rows, so that a key waits for little.
bool order_more(Listing &listing)
{
    if (listing.taking.order) {
        take(listing, SIZE_MAX, take_step);
        return listing.taking.order != nullptr;
    }
    auto &step = listing.ordering;
    size_t end = listing.listed.size();
    if (listing.ordered >= end)
        return false;
    if (step.sorted < listing.ordered) // the first step
        step.from = step.sorted = listing.ordered;
    if (step.sorted < end) {
        size_t to = std::min(step.sorted + order_step, end);
        auto at = [&](size_t index) { return listing.listed.begin() + static_cast<long>(index); };
        std::sort(at(step.sorted), at(to), in_list_order(*listing.folder));
        step.sorted = to;
    } else if (step.slices.empty()) {
        copy_rest(listing);
    } else {
        merge_until(listing, listing.ordered + merge_step);
    }
    if (listing.ordered >= end) {
        step = {};
        return false;
    }
    return true;
}

namespace {

// Merges runs of items, each in order, into one: pairwise, a pass at a
// time, each pass through the items once. bounds holds each run's start
// and, last, the end of the last.
void merge_runs(std::vector<uint32_t> &items, std::vector<size_t> bounds, const Folder &folder)
{
    auto order = in_list_order(folder);
    std::vector<uint32_t> merged(items.size());
    while (bounds.size() > 2) {
        std::vector<size_t> next{bounds.front()};
        for (size_t run = 0; run + 1 < bounds.size(); run += 2) {
            size_t from = bounds[run], middle = bounds[run + 1], to = run + 2 < bounds.size() ? bounds[run + 2] : middle;
            std::merge(items.begin() + static_cast<long>(from), items.begin() + static_cast<long>(middle),
                       items.begin() + static_cast<long>(middle), items.begin() + static_cast<long>(to),
                       merged.begin() + static_cast<long>(from), order);
            next.push_back(to);
        }
        std::copy(merged.begin() + static_cast<long>(bounds.front()), merged.begin() + static_cast<long>(bounds.back()),
                  items.begin() + static_cast<long>(bounds.front()));
        bounds = std::move(next);
    }
}

// Puts the whole rest in order at once, from where its steps were: the
// slices not yet merged, or those sorted so far and the others sorted now,
// are merged pairwise, which costs far less than a row at a time.
void order_whole_rest(Listing &listing)
{
    auto &step = listing.ordering;
    size_t end = listing.listed.size(), at = listing.ordered;
    std::vector<size_t> bounds{at};
    if (!step.slices.empty()) { // merging: the rows not merged yet are in the slices
        for (const Listing::Slice &slice : step.slices) {
            std::copy(step.rest.begin() + static_cast<long>(slice.next), step.rest.begin() + static_cast<long>(slice.end),
                      listing.listed.begin() + static_cast<long>(at));
            at += slice.end - slice.next;
            bounds.push_back(at);
        }
    } else {
        bool sorting = step.from == listing.ordered && step.sorted > step.from; // else the steps start again here
        size_t sorted = sorting ? step.sorted : at;
        for (size_t from = at; from < end; from += order_step) {
            size_t to = std::min(from + order_step, end);
            if (to > sorted)
                std::sort(listing.listed.begin() + static_cast<long>(std::max(from, sorted)),
                          listing.listed.begin() + static_cast<long>(to), in_list_order(*listing.folder));
            if (from < sorted && to > sorted) // the slice sorted in part: its two runs
                bounds.push_back(sorted);
            bounds.push_back(to);
        }
    }
    merge_runs(listing.listed, std::move(bounds), *listing.folder);
    listing.ordered = end;
    step = {};
}

} // namespace

void order_at_least(Listing &listing, size_t count)
{
    if (listing.taking.order)
        take(listing, count, SIZE_MAX);
    count = std::min(count, listing.listed.size());
    if (count <= listing.ordered)
        return;
    if (count == listing.listed.size()) {
        order_whole_rest(listing);
        return;
    }
    if (!listing.ordering.slices.empty()) {
        merge_until(listing, count);
        return;
    }
    order_first_of_rest(listing, count);
    listing.ordering = {}; // the slices start again on what is left
}

void order_rest(Listing &listing)
{
    order_at_least(listing, SIZE_MAX);
}

void update_listing(Listing &listing, const FolderUpdate &update, const ListOptions &options)
{
    size_t kept = 0;
    for (uint32_t item : listing.listed)
        if (uint32_t now = update.item(item); now != FolderUpdate::gone)
            listing.listed[kept++] = now;
    listing.listed.resize(kept);
    listing.folder = update.folder;
    const Folder &folder = *update.folder;
    Takes takes(options);
    for (uint32_t item = update.first_added; item < folder.items.size(); ++item) {
        Entry entry = entry_of(folder, item);
        if (!takes(entry))
            continue;
        auto files = listing.listed.begin() + static_cast<long>(folders_in(listing));
        auto from = entry.folder ? listing.listed.begin() : files, to = entry.folder ? files : listing.listed.end();
        listing.listed.insert(std::lower_bound(from, to, item, by_name(folder)), item);
    }
    listing.ordered = listing.listed.size();
}

bool natural_less(std::string_view a, std::string_view b)
{
    int order = natural_compare(a, b);
    return order != 0 ? order < 0 : a < b;
}

} // namespace comdlg
