/*
 * Looks the queues up in the object store on every call and keeps no pointer of its own, so a
 * queue put there later is found by the next call.
 */
#include "framework/images/ImageQueues.h"

#include "framework/store/ObjectStore.h"

namespace zv {

using QueuePtr = std::shared_ptr<platform::OperationQueue>;

QueuePtr ImageQueues::lowPriorityQueue() { return ObjectStore::objectStore().get<QueuePtr>(kLowPriorityQueue); }

QueuePtr ImageQueues::highPriorityQueue() { return ObjectStore::objectStore().get<QueuePtr>(kHighPriorityQueue); }

void ImageQueues::suspendLowPriorityQueue() {
  if (auto q = lowPriorityQueue()) q->setSuspended(true);
}

void ImageQueues::resumeLowPriorityQueue() {
  if (auto q = lowPriorityQueue()) q->setSuspended(false);
}

}  // namespace zv
