/*
 * Runs the reads a step asks for on the worker and hands their answers back as folder_read events.
 * perform picks one of three jobs: a lookup, a fresh look at some names, or a folder read with an
 * optional listing. start gives each read its own stop token and answer slot. The worker's closure
 * writes perform's answer into that slot under its mutex, and answer polls the slot from the loop.
 */
#include "terminal/disk/folder_reads.h"

#include "request/disk_facts.h"
#include "terminal/browse/model.h"
#include "terminal/disk/lookup.h"

#include <utility>

namespace comdlg {

FolderAnswer perform(const FolderRead &read, const Interrupt &interrupted)
{
    FolderAnswer answer = answer_of(read.path);
    if (read.lookup) {
        answer.resolution = look_up(read.path, *read.lookup, DiskFacts(interrupted));
        if (interrupted && interrupted(0)) // Esc came meanwhile: what it found is not done
            answer.resolution.reset();
        return answer;
    }
    if (read.names) {
        answer.names = look_up_names(read.path, *read.names);
        return answer;
    }
    // The earlier folder is reused only when its time on disk still matches; otherwise it is read
    // in full.
    if (read.unless_unchanged && unchanged(*read.unless_unchanged, read.path))
        answer.folder = read.unless_unchanged;
    else
        answer.folder = read_folder(read.path, interrupted);
    // A listing is made only when the read asks for an order, and with its filter if it has one.
    if (read.order) {
        const Filter *filter = read.order->filter ? &*read.order->filter : nullptr;
        answer.listing = list_folder(answer.folder, {filter, read.order->show_hidden, {}});
    }
    return answer;
}

Event look_at(const std::vector<RowLook> &rows)
{
    std::vector<std::pair<uint32_t, Details>> seen;
    seen.reserve(rows.size());
    for (const RowLook &row : rows)
        seen.emplace_back(row.item, details_of(row.path));
    return details_seen(std::move(seen));
}

FolderReads::~FolderReads()
{
    // Stopping first lets a read in hand give up before finish_all waits for it.
    stop();
    worker_.finish_all();
}

void FolderReads::start(FolderRead read, long long now_ms)
{
    stop_ = StopToken(); // each read its own stop: an Esc that gave one up gives up no later one
    // A new slot per read means an earlier read that finishes late writes into a slot no longer
    // read. The closure's own pointer keeps that slot alive until the write.
    slot_ = std::make_shared<Slot>();
    pending_ = true;
    looking_up_ = read.lookup.has_value();
    started_ms_ = now_ms;
    worker_.hand([read = std::move(read), slot = slot_, stop = stop_] {
        FolderAnswer answer = perform(read, stop.interrupt());
        std::lock_guard<std::mutex> lock(slot->mutex);
        slot->answer = std::move(answer);
    });
}

std::optional<Event> FolderReads::answer()
{
    std::lock_guard<std::mutex> lock(slot_->mutex);
    // Nothing is returned both when no read is pending and when the worker has not written yet.
    // Each answer is handed out once.
    if (!pending_ || !slot_->answer)
        return std::nullopt;
    pending_ = false;
    return folder_read(std::move(*slot_->answer));
}

} // namespace comdlg
