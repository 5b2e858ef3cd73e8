/*
 * Routes the recovery passes' questions and thumbnail hand-offs to whichever hooks are installed,
 * copying them under hooks_mutex so each call works with one consistent set even if they are
 * replaced meanwhile. Files queued between hold_thumbnails and release_thumbnails collect in held
 * and go on in their order at release. drop_queued_thumbnails empties that buffer too. Each
 * question checks cancelled() before and after asking, so a stop becomes input_size 0 or
 * shifting_enabled 0.
 */
#include "engine/recovery/recovery_hooks.h"

#include "engine/io/device_io.h"
#include "engine/core/engine_messages.h"
#include "engine/fat/volume_state.h"

#include "engine/fat/dir_node.h"

#include <mutex>

namespace {
std::mutex hooks_mutex;
recovery_hooks_t hooks;

// The files held back from the thumbnailing queue, in their order.
std::mutex held_mutex;
bool holding = false;
std::vector<dir_t> held;

// Returns a copy, so hooks run without hooks_mutex held and may themselves install or clear hooks.
recovery_hooks_t current_hooks()
{
    std::lock_guard lock(hooks_mutex);
    return hooks;
}
} // namespace

void set_recovery_hooks(recovery_hooks_t new_hooks)
{
    std::lock_guard lock(hooks_mutex);
    hooks = std::move(new_hooks);
}

void clear_recovery_hooks()
{
    set_recovery_hooks({});
}

void ask_sizes_question(std::uint32_t size_units, int fat_type, std::uint32_t cluster_size_)
{
    const recovery_hooks_t h = current_hooks();
    if (h.ask_sizes && !cancelled())
        h.ask_sizes(size_units, fat_type, cluster_size_);
    // A stop that came while the question was out ends the run, whatever
    // the answer said.
    if (cancelled())
        input_size = 0;
}

bool ask_shifting_question()
{
    const recovery_hooks_t h = current_hooks();
    if (!h.ask_shifting || cancelled()) {
        shifting_enabled = 0;
        return false;
    }
    h.ask_shifting();
    if (cancelled())
        shifting_enabled = 0;
    // Any stored answer other than 1 counts as no.
    return shifting_enabled == 1;
}

void queue_thumbnail(const dir_t& node)
{
    const recovery_hooks_t h = current_hooks();
    // Without a queue hook nothing is held either, so a later release has nothing of this file to
    // pass on.
    if (!h.queue_thumbnail)
        return;
    {
        const std::lock_guard lock(held_mutex);
        if (holding) {
            held.push_back(node);
            return;
        }
    }
    h.queue_thumbnail(node);
}

void drop_queued_thumbnails()
{
    {
        const std::lock_guard lock(held_mutex);
        // Swapping with an empty vector frees the buffer's memory, not only its contents.
        std::vector<dir_t>().swap(held);
    }
    const recovery_hooks_t h = current_hooks();
    if (h.drop_thumbnails)
        h.drop_thumbnails();
}

void hold_thumbnails()
{
    const std::lock_guard lock(held_mutex);
    holding = true;
}

void release_thumbnails()
{
    std::vector<dir_t> waiting;
    {
        const std::lock_guard lock(held_mutex);
        holding = false;
        // Taken out under the lock and queued outside it; since holding is already false, a file
        // queued meanwhile goes straight to the hook.
        waiting.swap(held);
    }
    const recovery_hooks_t h = current_hooks();
    if (h.queue_thumbnail)
        for (const dir_t& node : waiting)
            h.queue_thumbnail(node);
}

bool takes_scanned_pictures()
{
    return static_cast<bool>(current_hooks().scanned_picture);
}

void hand_scanned_picture(const dir_t& node, std::shared_ptr<std::vector<unsigned char>> bytes)
{
    const recovery_hooks_t h = current_hooks();
    if (h.scanned_picture)
        h.scanned_picture(node, std::move(bytes));
}
