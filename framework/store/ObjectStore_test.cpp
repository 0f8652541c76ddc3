/*
 * Checks that the process-wide store is one instance under concurrent first use, and that storing
 * an empty value removes its key.
 */
#include "framework/store/ObjectStore.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using zv::ObjectStore;

TEST(ObjectStore, OneInstanceEvenWhenFirstCallsRace) {
  // Sized up front so that each thread writes its own slot without a lock.
  std::vector<ObjectStore*> seen(8);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { seen[i] = &ObjectStore::objectStore(); });
  for (auto& t : threads) t.join();
  for (auto* p : seen) EXPECT_EQ(p, &ObjectStore::sharedObjectStore());
}

TEST(ObjectStore, StoringNothingRemovesTheKey) {
  auto& store = ObjectStore::objectStore();
  store.setObject(std::string("/tmp/bundle"), "myBundlePath");
  EXPECT_EQ(store.get<std::string>("myBundlePath"), "/tmp/bundle");
  store.setObject(std::any(), "myBundlePath");
  EXPECT_FALSE(store.objectForKey("myBundlePath").has_value());
  EXPECT_EQ(store.get<std::string>("myBundlePath"), "");
  // The store outlives this test, so it is emptied again.
  store.reset();
}
