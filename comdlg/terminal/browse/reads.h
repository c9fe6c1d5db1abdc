// What the model asks of the disk in a step, and what comes back to it in
// a folder_read event. The model reads nothing itself.
#pragma once

#include "request/filter.h"
#include "terminal/browse/listing.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace comdlg {

struct FolderRead {
    std::string path;
    std::shared_ptr<const Folder> unless_unchanged; // given back unread while path still holds it
    std::optional<std::vector<std::string>> names;  // only these names of the folder shown, looked up again
    // The listing of the folder read under these options, put wholly in
    // order with the read (going up marks a row anywhere in it).
    struct Order {
        std::optional<Filter> filter;
        bool show_hidden = false;
    };
    std::optional<Order> order;
};

// A read of the folder at path, whole.
FolderRead read_of(std::string path, std::shared_ptr<const Folder> unless_unchanged = nullptr);

struct FolderAnswer {
    std::string path;
    std::shared_ptr<const Folder> folder; // the folder read (its error, or given up, inside), or given back
    std::optional<NamesFound> names;      // names asked: what was found of them
    std::optional<Listing> listing;       // order asked: the listing, all in order
};

FolderAnswer answer_of(std::string path, std::shared_ptr<const Folder> folder = nullptr);

} // namespace comdlg
