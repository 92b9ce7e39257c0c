#pragma once

// The cloud stand-in that the signed-in window fixture runs for the current test, with the demo
// account signed in. Valid between the fixture's SetUp and TearDown.

namespace cloud_standin {
class CloudStandin;
}

namespace testsupport {

cloud_standin::CloudStandin& window_cloud();

}  // namespace testsupport
