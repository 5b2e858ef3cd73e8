#pragma once
// An ordered list of deferred calls, applied to one entry after another.

#include "library/scall.h"

#include <QList>

template <typename T>
class SCalls : public QList<SCall<T>> {
public:
    SCalls() = default;
    SCalls(const SCalls&) = default;
    SCalls& operator=(const SCalls&) = default;
    SCalls(std::initializer_list<SCall<T>> calls) : QList<SCall<T>>(calls) {}

    // Applies the calls in order; the first result other than 0 stops the
    // list and is returned; 0 when every call returned 0 or there is none.
    int run(T* target) const
    {
        for (const SCall<T>& call : *this)
            if (const int result = call(target))
                return result;
        return 0;
    }
};
