/*
 * Saves a change to a stored item directly through masters::items, with no form involved, so a
 * test can alter a row behind an open screen. It reads the item, turns it into an entry of texts,
 * lets the callback edit that, and saves it together with the item as read.
 */
#pragma once

// Another workstation's stores master, on a connection of its own: it picks
// an item, changes its boxes and saves.
#include "support/testdb.h"

#include "common/runtime.h"
#include "masters/itemsm_data.h"

#include <gtest/gtest.h>

#include <functional>

namespace masterstest {

inline void itemSavedAt(db::Connection& c, const char* name,
                        const std::function<void(masters::items::ItemEntry&)>& change)
{
    const auto loaded = masters::items::storedItem(c, QString::fromLatin1(name));
    // ASSERT_TRUE returns from this helper alone, so the calling test runs on after a missing
    // item.
    ASSERT_TRUE(loaded);
    masters::items::ItemEntry e{loaded->name,
                                loaded->batchNo,
                                rt::plainNumber(loaded->sellingPrice),
                                rt::plainNumber(loaded->purchasePrice),
                                rt::plainNumber(loaded->stock),
                                rt::plainNumber(loaded->issue),
                                rt::dateText(loaded->expiry),
                                loaded->units,
                                loaded->category};
    change(e);
    EXPECT_EQ(masters::items::saveItem(c, e, loaded, QStringLiteral("09:00:00"), QStringLiteral("deskb"),
                                       tst::fixedNow().date()),
              QString());
}

}  // namespace masterstest
