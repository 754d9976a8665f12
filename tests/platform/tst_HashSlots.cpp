// An index of ids whose owner keeps their hashes: every id entered is found
// under its hash, and only there, as it grows, whatever was erased before,
// with hashes shared by many ids; the caller's test is asked only of ids of
// the hash looked for.

#include "HashCells.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

using namespace tarveno;

namespace {

// The owner: each id's hash, and whether it is in the index.
struct Entries {
    std::vector<uint32_t> hashes;
    std::vector<bool> in;
};

struct HashOf {
    const Entries *e;
    uint32_t operator()(uint32_t id) const { return e->hashes[id]; }
};

class Index {
public:
    explicit Index(Entries &e) : e(e), table(HashOf{&e}) {}

    void add(uint32_t hash)
    {
        e.hashes.push_back(hash);
        e.in.push_back(true);
        const std::size_t id = e.hashes.size() - 1;
        table.insert(id, hash, [&](const auto &enter) {
            for (std::size_t i = 0; i < e.hashes.size(); ++i)
                if (e.in[i])
                    enter(i, e.hashes[i]);
        });
    }
    void erase(std::size_t id)
    {
        table.erase(id, e.hashes[id]);
        e.in[id] = false;
    }
    // The id `id` when it is found under its hash; the test is asked only
    // of ids of that hash.
    bool finds(std::size_t id, int &wrongAsks) const
    {
        const uint32_t hash = e.hashes[id];
        const std::ptrdiff_t got = table.find(hash, [&](std::ptrdiff_t other) {
            if (e.hashes[std::size_t(other)] != hash)
                ++wrongAsks;
            return std::size_t(other) == id;
        });
        return got == std::ptrdiff_t(id);
    }
    std::size_t size() const { return table.size(); }

private:
    Entries &e;
    THashSlots<HashOf> table;
};

} // namespace

TEST(HashSlots, EveryIdEnteredIsFoundUnderItsHashOnly)
{
    struct Case {
        const char *name;
        int ids;
        uint32_t hashes;  // distinct hashes drawn from (0: any)
        int eraseEvery;   // every n-th id is erased once all are in (0: none)
        bool addAfter;    // as many again are entered after the erasing
    };
    const Case cases[] = {
        {"none", 0, 0, 0, false},
        {"one", 1, 0, 0, false},
        {"a few, growing past the first table", 100, 0, 0, false},
        {"many", 200000, 0, 0, false},
        {"many sharing a few hashes", 5000, 7, 0, false},
        {"all sharing one hash", 300, 1, 0, false},
        {"some erased", 20000, 0, 3, false},
        {"most erased, then as many entered", 20000, 0, 1, true},
        {"erased among shared hashes, then entered", 4000, 13, 2, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(12345);
        Entries entries;
        Index index(entries);
        const auto draw = [&] { return c.hashes ? uint32_t(random() % c.hashes) * 0x10001u : uint32_t(random()); };
        for (int i = 0; i < c.ids; ++i)
            index.add(draw());
        if (c.eraseEvery)
            for (std::size_t i = 0; i < entries.hashes.size(); i += std::size_t(c.eraseEvery))
                index.erase(i);
        if (c.addAfter)
            for (int i = 0; i < c.ids; ++i)
                index.add(draw());
        std::size_t in = 0;
        int wrongAsks = 0;
        for (std::size_t id = 0; id < entries.hashes.size(); ++id) {
            EXPECT_EQ(index.finds(id, wrongAsks), bool(entries.in[id])) << "id " << id;
            in += entries.in[id] ? 1 : 0;
        }
        EXPECT_EQ(index.size(), in);
        EXPECT_EQ(wrongAsks, 0);
    }
}

// An id erased, then entered again under another hash, is found under the
// new one only.
TEST(HashSlots, AnIdErasedAndEnteredAgainIsFoundUnderItsNewHash)
{
    Entries entries;
    THashSlots<HashOf> index(HashOf{&entries});
    const auto all = [&](const auto &enter) {
        for (std::size_t i = 0; i < entries.hashes.size(); ++i)
            if (entries.in[i])
                enter(i, entries.hashes[i]);
    };
    for (uint32_t i = 0; i < 10; ++i) {
        entries.hashes.push_back(i * 977u);
        entries.in.push_back(true);
        index.insert(i, i * 977u, all);
    }
    index.erase(4, entries.hashes[4]);
    entries.hashes[4] = 123456789u;
    index.insert(4, entries.hashes[4], all);
    const auto is = [](std::size_t want) { return [want](std::ptrdiff_t id) { return std::size_t(id) == want; }; };
    EXPECT_EQ(index.find(4 * 977u, is(4)), -1);
    EXPECT_EQ(index.find(123456789u, is(4)), 4);
    EXPECT_EQ(index.find(5 * 977u, is(5)), 5);
    EXPECT_EQ(index.size(), 10u);
    index.release();
    EXPECT_TRUE(index.empty());
    EXPECT_EQ(index.find(5 * 977u, is(5)), -1);
}
