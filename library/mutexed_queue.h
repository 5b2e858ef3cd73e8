#pragma once
// A queue shared by one producer side and one consumer thread: the consumer
// blocks while it is empty; terminate() empties it and lets a blocked
// consumer return.

#include <QMutex>
#include <QMutexLocker>
#include <QQueue>
#include <QSemaphore>

template <typename T>
class MutexedQueue {
public:
    void enqueue(const T& item)
    {
        {
            QMutexLocker lock(&mutex);
            items.enqueue(item);
        }
        available.release(1);
    }

    void prepend(const T& item)
    {
        {
            QMutexLocker lock(&mutex);
            items.prepend(item);
        }
        available.release(1);
    }

    // Blocks until an item or a terminate(); false when the queue is empty.
    bool dequeue(T& out)
    {
        available.acquire(1);
        QMutexLocker lock(&mutex);
        if (items.isEmpty())
            return false;
        out = items.dequeue();
        return true;
    }

    // Drops every item and leaves exactly one count, so a consumer blocked
    // in dequeue() (or the next one to call it) returns false.
    void terminate()
    {
        QMutexLocker lock(&mutex);
        const int counted = available.available();
        if (counted >= 1)
            available.acquire(counted);
        items.clear();
        available.release(1);
    }

    int size() const
    {
        QMutexLocker lock(&mutex);
        return static_cast<int>(items.size());
    }

private:
    mutable QMutex mutex;
    QSemaphore available{0};
    QQueue<T> items;
};
