#include "terminal/browse/folder.h"

#include <algorithm>
#include <unordered_set>

namespace comdlg {

void add_entry(Folder &folder, std::string_view name, EntryType type, bool is_folder)
{
    folder.items.push_back({static_cast<uint32_t>(folder.names.size()), static_cast<uint8_t>(name.size()), type,
                            is_folder});
    folder.names.append(name);
}

Entry entry_of(const Folder &folder, size_t item)
{
    const Folder::Item &it = folder.items[item];
    return {std::string_view(folder.names).substr(it.name, it.length), it.folder, it.type};
}

uint32_t FolderUpdate::item(uint32_t old) const
{
    auto at = std::lower_bound(dropped.begin(), dropped.end(), old);
    if (at != dropped.end() && *at == old)
        return gone;
    return old - static_cast<uint32_t>(at - dropped.begin());
}

namespace {

// Drops the given items (ascending), keeping the others in order.
void drop_items(Folder &folder, const std::vector<uint32_t> &dropped)
{
    auto next = dropped.begin();
    size_t to = 0;
    for (uint32_t from = 0; from < folder.items.size(); ++from) {
        if (next != dropped.end() && *next == from)
            ++next;
        else
            folder.items[to++] = folder.items[from];
    }
    folder.items.resize(to);
}

// Moves the names still used to the arena's start, once the dropped ones
// outweigh them. Items are in the order of their names, so each moves down.
void compact_names(Folder &folder)
{
    size_t used = 0;
    for (const Folder::Item &item : folder.items)
        used += item.length;
    if (folder.names.size() <= 2 * used + 4096)
        return;
    uint32_t to = 0;
    for (Folder::Item &item : folder.items) {
        folder.names.replace(to, item.length, folder.names, item.name, item.length);
        item.name = to;
        to += item.length;
    }
    folder.names.resize(to);
}

} // namespace

FolderUpdate update_folder(std::shared_ptr<const Folder> old, const NamesFound &found)
{
    FolderUpdate update;
    if (found.error) {
        update.error = found.error;
        update.folder = std::move(old);
        return update;
    }
    std::unordered_set<std::string_view> changed(found.names.begin(), found.names.end());
    for (uint32_t item = 0; item < old->items.size(); ++item)
        if (changed.count(entry_of(*old, item).name))
            update.dropped.push_back(item);
    // Changing a folder in place touches no new memory, which a big one would.
    std::shared_ptr<Folder> folder =
        old.use_count() == 1 ? std::const_pointer_cast<Folder>(old) : std::make_shared<Folder>(*old);
    folder->modified = found.now.modified;
    drop_items(*folder, update.dropped);
    compact_names(*folder);
    update.first_added = static_cast<uint32_t>(folder->items.size());
    for (size_t item = 0; item < found.now.items.size(); ++item) {
        Entry entry = entry_of(found.now, item);
        add_entry(*folder, entry.name, entry.type, entry.folder);
    }
    update.folder = std::move(folder);
    return update;
}

} // namespace comdlg
