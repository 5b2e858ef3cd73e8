#pragma once
// One deferred call of an operation with its argument list.

#include <QList>
#include <QVariant>

template <typename T>
struct SCall {
    using Function = int (T::*)(const QVariant&);

    SCall(Function function, const QList<QVariant>& arguments) : fn(function), args(QVariant(arguments)) {}
    SCall(const SCall&) = default;
    SCall& operator=(const SCall&) = default;

    // Dispatched through the target's virtual table.
    int operator()(T* target) const { return target && fn ? (target->*fn)(args) : 0; }

    Function fn;
    QVariant args;
};
