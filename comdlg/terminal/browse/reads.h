// What the model asks of the disk in a step, and what comes back to it in
// a folder_read event. The model reads nothing itself.
#pragma once

#include "request/filter.h"
#include "request/resolve.h"
#include "terminal/browse/listing.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace comdlg {

// What Enter takes, to be looked up on the disk: the typed text against the
// folder shown, or a listed entry as it is. The case match in the folder
// shown looks through the names read of it, never the disk.
struct Lookup {
    bool entry = false; // text is a listed entry's path; else the box's text
    std::string text;
    std::optional<Filter> filter;
    TypedContext context;
    std::shared_ptr<const Folder> shown; // the folder shown, as read
};

struct FolderRead {
    std::string path; // a lookup: the folder shown
    std::shared_ptr<const Folder> unless_unchanged; // given back unread while path still holds it
    std::optional<std::vector<std::string>> names;  // only these names of the folder shown, looked up again
    // The listing of the folder read under these options, put wholly in
    // order with the read (going up marks a row anywhere in it).
    struct Order {
        std::optional<Filter> filter;
        bool show_hidden = false;
    };
    std::optional<Order> order;
    std::optional<Lookup> lookup; // no folder is read but what the lookup asks
};

// A read of the folder at path, whole.
FolderRead read_of(std::string path, std::shared_ptr<const Folder> unless_unchanged = nullptr);

struct FolderAnswer {
    std::string path;
    std::shared_ptr<const Folder> folder; // the folder read (its error, or given up, inside), or given back
    std::optional<NamesFound> names;      // names asked: what was found of them
    std::optional<Listing> listing;       // order asked: the listing, all in order
    std::optional<Resolution> resolution; // lookup asked: what Enter does; none when given up
};

FolderAnswer answer_of(std::string path, std::shared_ptr<const Folder> folder = nullptr);

} // namespace comdlg
