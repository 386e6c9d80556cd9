#include "Support/AutoArrayPtr.h"
#include "Support/AutoPtr.h"
#include "Support/AutoValueMap.h"
#include "Support/AutoVector.h"
#include "Support/SharedPtr.h"
#include "Support/ThreadSafeSharedObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace Orlek::Support;

namespace
{
// Counts destructions into a log, in order.
struct Tracked
{
    Tracked(int in_id, std::vector<int>* io_log) : m_id(in_id), m_log(io_log) {}
    ~Tracked() { m_log->push_back(m_id); }
    int m_id;
    std::vector<int>* m_log;
};

class Shared : public ThreadSafeSharedObject
{
public:
    explicit Shared(std::atomic<int>* io_deleted) : m_deleted(io_deleted) {}
    ~Shared() override { ++*m_deleted; }

private:
    std::atomic<int>* m_deleted;
};

class Recycled : public ThreadSafeSharedObject
{
public:
    Recycled() : m_finalReleases(0) {}
    int m_finalReleases;

protected:
    void OnFinalRelease() const override { ++const_cast<Recycled*>(this)->m_finalReleases; }
};
}  // namespace

TEST(SharedObjects, DeletedOnTheLastRelease)
{
    std::atomic<int> deleted(0);
    Shared* object = new Shared(&deleted);
    object->Retain();
    object->Retain();
    object->Release();
    EXPECT_EQ(0, deleted.load());
    object->Release();
    EXPECT_EQ(1, deleted.load());
}

TEST(SharedObjects, HoldersRetainAndRelease)
{
    std::atomic<int> deleted(0);
    {
        SharedPtr<Shared> first(new Shared(&deleted));
        {
            SharedPtr<Shared> second = first;
            SharedPtr<Shared> third;
            third = second;
            // Self-assignment on purpose: it must keep the object retained.
            // "*&" is how clang is told that it is meant.
            third = *&third;
            EXPECT_EQ(first.Get(), third.Get());
        }
        EXPECT_EQ(0, deleted.load());
        first = first.Get();
        EXPECT_EQ(0, deleted.load());
    }
    EXPECT_EQ(1, deleted.load());
}

TEST(SharedObjects, OverriddenFinalReleaseRunsInsteadOfDelete)
{
    Recycled object;
    {
        SharedPtr<Recycled> holder(&object);
    }
    EXPECT_EQ(1, object.m_finalReleases);
}

TEST(SharedObjects, CountingIsSafeAcrossThreads)
{
    std::atomic<int> deleted(0);
    Shared* object = new Shared(&deleted);
    SharedPtr<Shared> keeper(object);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [object]
            {
                for (int i = 0; i < 10000; ++i)
                {
                    SharedPtr<Shared> copy(object);
                }
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(0, deleted.load());
    keeper = nullptr;
    EXPECT_EQ(1, deleted.load());
}

TEST(OwningHolders, AutoPtrTransfersOwnership)
{
    std::vector<int> log;
    {
        AutoPtr<Tracked> first(new Tracked(1, &log));
        AutoPtr<Tracked> second(first);
        EXPECT_TRUE(first.IsNull());
        EXPECT_EQ(1, second->m_id);

        second.Attach(second.Get());
        EXPECT_TRUE(log.empty()) << "attaching the held pointer frees nothing";
        second.Attach(new Tracked(2, &log));
        EXPECT_EQ(std::vector<int>{1}, log);

        Tracked* detached = second.Detach();
        EXPECT_TRUE(second.IsNull());
        delete detached;
        EXPECT_EQ((std::vector<int>{1, 2}), log);
        second.Attach(new Tracked(3, &log));
    }
    EXPECT_EQ((std::vector<int>{1, 2, 3}), log);
}

namespace
{
struct Base
{
    virtual ~Base() {}
};

struct Derived : Base
{
    explicit Derived(std::vector<int>* io_log) : m_member(4, io_log) {}
    Tracked m_member;
};

AutoPtr<Derived> MakeDerived(std::vector<int>* io_log)
{
    AutoPtr<Derived> made(new Derived(io_log));
    return made;
}
}  // namespace

TEST(OwningHolders, AutoPtrOfDerivedPassesToBase)
{
    std::vector<int> log;
    {
        AutoPtr<Base> base(MakeDerived(&log));
        EXPECT_FALSE(base.IsNull());
        AutoPtr<Derived> other(new Derived(&log));
        base = std::move(other);
        EXPECT_TRUE(other.IsNull());
        EXPECT_EQ(std::vector<int>{4}, log);
    }
    EXPECT_EQ((std::vector<int>{4, 4}), log);
}

TEST(OwningHolders, AutoArrayPtrKeepsLengthAndFreesOldArrays)
{
    AutoArrayPtr<int> array(4);
    EXPECT_EQ(4u, array.GetLength());
    EXPECT_EQ(0, array[3]);
    array[3] = 9;
    array.Attach(new int[2](), 2);
    EXPECT_EQ(2u, array.GetLength());
    AutoArrayPtr<int> moved(std::move(array));
    EXPECT_TRUE(array.IsNull());
    EXPECT_EQ(2u, moved.GetLength());
}

TEST(OwningHolders, AutoVectorFreesWhatItDrops)
{
    std::vector<int> log;
    {
        AutoVector<Tracked> vector;
        for (int id = 0; id < 5; ++id)
        {
            EXPECT_EQ(id, vector.TakeOwnership(new Tracked(id, &log))->m_id);
        }
        vector.DeleteResize(2);
        EXPECT_EQ((std::vector<int>{2, 3, 4}), log);
        ASSERT_EQ(2u, vector.size());

        vector.DeleteResize(5);
        EXPECT_EQ(5u, vector.size());
        EXPECT_EQ(nullptr, vector[2]);
        EXPECT_EQ(nullptr, vector[4]);

        const std::size_t capacity = vector.capacity();
        vector.DeleteClear();
        EXPECT_EQ((std::vector<int>{2, 3, 4, 0, 1}), log);
        EXPECT_TRUE(vector.empty());
        EXPECT_EQ(capacity, vector.capacity());

        vector.TakeOwnership(new Tracked(7, &log));
    }
    EXPECT_EQ((std::vector<int>{2, 3, 4, 0, 1, 7}), log);
}

TEST(OwningHolders, AutoValueMapReplacesAndFrees)
{
    std::vector<int> log;
    {
        AutoValueMap<std::string, Tracked> map;
        map.TakeOwnership("k", new Tracked(1, &log));
        map.TakeOwnership("k", new Tracked(2, &log));
        EXPECT_EQ(std::vector<int>{1}, log);
        EXPECT_EQ(2, map.find("k")->second->m_id);

        Tracked* same = map.find("k")->second;
        map.TakeOwnership("k", same);
        EXPECT_EQ(std::vector<int>{1}, log) << "storing the held value again frees nothing";

        map.TakeOwnership("k", AutoPtr<Tracked>(new Tracked(3, &log)));
        EXPECT_EQ((std::vector<int>{1, 2}), log) << "the holder took the old value and freed it";
        map.TakeOwnership("j", AutoPtr<Tracked>(new Tracked(4, &log)));
        EXPECT_EQ(2u, map.size());

        map.DeleteClear();
        EXPECT_EQ((std::vector<int>{1, 2, 4, 3}), log) << "values are freed in key order";
        map.TakeOwnership("z", new Tracked(5, &log));
    }
    EXPECT_EQ((std::vector<int>{1, 2, 4, 3, 5}), log);
}
