// A folder as it was read: its entries, the names in one arena, and what
// changes of it are made of. No disk here: disk/ reads them.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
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

// What the disk found of some names of a folder, looked up again.
struct NamesFound {
    std::vector<std::string> names; // the names looked up
    int error = 0;                  // the folder could not be opened
    Folder now;                     // the names still there, as they are now; its time taken before them
};

// Applies what was found; a folder no one else holds is changed in place.
FolderUpdate update_folder(std::shared_ptr<const Folder> old, const NamesFound &found);


// What a stat of a listed entry gave, for the rows on screen.
struct Details {
    bool known = false;
    long long size = 0;
    time_t modified = 0;
};

} // namespace comdlg
