#pragma once

// The customer statement reads its rows off the window's thread: a test that fills it waits for
// the read before it looks at the rows, the balances or the cutoff.

#include "ui/customers/crm_manager.h"

#include <QTest>

namespace testsupport {

// True once the statement shows what its last fill asked for; false when the read did not end in
// time.
inline bool wait_for_statement(const crm::CRMManager& controller, int timeout_ms = 60000) {
  return QTest::qWaitFor([&controller] { return !controller.statement_read_pending(); }, timeout_ms);
}

}  // namespace testsupport
