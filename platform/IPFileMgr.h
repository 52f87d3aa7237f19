#pragma once
// The platform file manager: paths resolve under the resource root or the documents folder.

#include "engine/core/files/FileMgr.h"

namespace Kesto {

class IPFileMgr : public FileMgr {
public:
    IPFileMgr() = default;
    ~IPFileMgr() override = default;
};

} // namespace Kesto
