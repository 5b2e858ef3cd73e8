/*
 * Hands out the one notifier, made on first use.
 */
#include "library/tree_reset.h"

TreeResetNotifier& tree_reset_notifier()
{
    static TreeResetNotifier notifier;
    return notifier;
}
