// Economy: paying from and into the player's balance (the hub's credits and crystals). Every
// purchase pays through Pay, which tests the balance again at the moment it pays, so the balance
// never goes below zero whatever changed between choosing a purchase and confirming it.
#pragma once

namespace spacetd {

class Economy {
 public:
  /// The balance holds at least both prices (negative prices are never payable).
  static bool CanPay(int credits, int crystals);
  /// Subtracts both prices when the balance holds them; otherwise changes nothing and returns false.
  static bool Pay(int credits, int crystals);
  /// Adds a refund (negative amounts add nothing).
  static void Refund(int credits, int crystals);
};

}  // namespace spacetd
