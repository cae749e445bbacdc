#pragma once

namespace hosts {

// The page's clock and its way of giving control back to the browser. In
// the page, sleeping unwinds the program's stack to the browser's event
// loop and rewinds it at the first of the page's refreshes at which the
// sleep is over (Asyncify); keys are handled meanwhile.
class BrowserClock {
 public:
  virtual ~BrowserClock() = default;
  // Milliseconds since the page was loaded, with fractions.
  [[nodiscard]] virtual double now_ms() const = 0;
  // Returns to the browser for at least `ms` milliseconds (0: until the
  // page's next refresh). The wake-up may come up to a refresh late.
  virtual void sleep_ms(unsigned ms) = 0;
};

}  // namespace hosts
