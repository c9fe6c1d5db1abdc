/*
 * Resolves typed text, or a chosen entry, against the disk, letting the folder shown answer from
 * the names it was read with. ShownFolderFacts wraps the disk's PathFacts: kinds always come from
 * the disk. Case matches in the shown path come from the Folder's items, and those in any other
 * folder come from the disk. look_up picks resolve_entry or resolve_typed by lookup.entry.
 */
#include "terminal/disk/lookup.h"

#include "request/letter_case.h"

namespace comdlg {

namespace {

// The folder shown's names as read; all else from the disk's facts.
class ShownFolderFacts : public PathFacts {
public:
    ShownFolderFacts(const std::string &path, const Folder *shown, const PathFacts &disk)
        : path_(path), shown_(shown), disk_(disk)
    {
    }
    PathKind kind_of(const std::string &path) const override { return disk_.kind_of(path); }
    std::vector<std::vector<std::string>> case_matches(const std::string &folder,
                                                       const std::vector<std::string_view> &targets) const override
    {
        // When there is no folder read, or another folder is asked about, the disk answers.
        if (!shown_ || folder != path_)
            return disk_.case_matches(folder, targets);
        CaseMatches matches(targets);
        const std::string &names = shown_->names;
        for (const Folder::Item &item : shown_->items)
            matches.look_at(std::string_view(names.data() + item.name, item.length));
        return std::move(matches).found();
    }

private:
    // Held by reference, so the object is good only within look_up, where it lives.
    const std::string &path_;
    const Folder *shown_;
    const PathFacts &disk_;
};

} // namespace

Resolution look_up(const std::string &shown_path, const Lookup &lookup, const PathFacts &disk)
{
    ShownFolderFacts facts(shown_path, lookup.shown.get(), disk);
    if (lookup.entry)
        return resolve_entry(lookup.text, facts);
    // Without a filter in the lookup, a null pointer is passed.
    const Filter *filter = lookup.filter ? &*lookup.filter : nullptr;
    return resolve_typed(lookup.text, shown_path, filter, lookup.context, facts);
}

} // namespace comdlg
