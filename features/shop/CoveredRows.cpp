#include "features/shop/CoveredRows.h"

#include "features/shop/CartStore.h"
#include "platform/foundation/Value.h"

namespace zv::CoveredRows {

namespace {

// The cart part of a shop subject: after "shop:<tab>:".
std::string cartPart(const std::string& subject) {
  if (subject.rfind(kShopPrefix, 0) != 0) return {};
  auto colon = subject.find(':', std::string(kShopPrefix).size());
  return colon == std::string::npos ? std::string() : subject.substr(colon + 1);
}

}  // namespace

long long tabOf(const std::string& subject) {
  return subject.rfind(kShopPrefix, 0) == 0 ? platform::intFromText(subject.substr(std::string(kShopPrefix).size()))
                                            : 0;
}

std::map<std::string, long long> rowsOf(const platform::PaymentRecord& record) {
  std::map<std::string, long long> rows;
  if (!record.goods.empty()) {
    for (const auto& [id, units] : record.goods) rows[id] += units;
    return rows;
  }
  const std::string cart = cartPart(record.subject);
  std::size_t from = 0;
  // Every ";"-ended piece is a row; what follows the last is the total.
  for (auto end = cart.find(';'); end != std::string::npos; from = end + 1, end = cart.find(';', from)) {
    const std::string piece = cart.substr(from, end - from);
    const auto x = piece.rfind('x');
    if (x == std::string::npos) continue;
    rows[piece.substr(0, x)] += platform::intFromText(piece.substr(x + 1));
  }
  return rows;
}

std::vector<std::pair<std::string, long long>> goodsOf(const std::vector<Product>& rows) {
  std::vector<std::pair<std::string, long long>> goods;
  for (const auto& row : rows) goods.emplace_back(row.Id, platform::intFromText(row.quantity));
  return goods;
}

std::vector<platform::PaymentRecord> covering(long long tab, const std::vector<Product>& rows) {
  std::vector<platform::PaymentRecord> found;
  for (auto& record : platform::PaymentRecords::openWithPrefix(kShopPrefix + std::to_string(tab) + ":")) {
    const auto guarded = rowsOf(record);
    for (const auto& row : rows)
      if (guarded.count(row.Id)) {
        found.push_back(std::move(record));
        break;
      }
  }
  return found;
}

bool isCovered(long long tab, const std::string& productId) {
  Product row;
  row.Id = productId;
  return !covering(tab, {row}).empty();
}

void settlePaid(const platform::PaymentRecord& record) {
  const long long tab = tabOf(record.subject);
  auto cart = CartStore::getProducts(tab);
  // Kept (as paid) when the cart cannot be changed: the next settlement tries again.
  bool removed = cart.has_value();
  if (cart) {
    for (const auto& [id, paid] : rowsOf(record)) {
      for (const auto& row : cart->products) {
        if (row.Id != id) continue;
        const long long left = platform::intFromText(row.quantity) - paid;
        removed = (left > 0 ? CartStore::updateProduct(id, std::to_string(left), tab)
                            : CartStore::removeProduct(id, tab)) &&
                  removed;
        break;
      }
    }
  }
  if (removed)
    platform::PaymentRecords::close(record.id);
  else
    platform::PaymentRecords::setState(record.id, platform::PaymentState::Paid);
}

}  // namespace zv::CoveredRows
