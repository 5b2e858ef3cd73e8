#include "engine/recovery/chk_rule.h"

#include <cstring>
#include <vector>

bool has_chk_entry(const dir_t& dir)
{
    // An explicit stack: a crafted nesting cannot exhaust the thread's stack.
    std::vector<const dir_t*> pending{&dir};
    while (!pending.empty()) {
        const dir_t* node = pending.back();
        pending.pop_back();
        if (std::memcmp(node->ext, "CHK", 3) == 0)
            return true;
        const std::vector<dir_t*> kids = node->children();
        // Reversed, so children are met in order.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            pending.push_back(*it);
    }
    return false;
}
