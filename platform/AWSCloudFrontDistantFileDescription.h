#pragma once
// One file of a content distribution as its listing describes it: its key (path in the
// distribution) and its size in bytes.

#include <cstdint>
#include <string>

namespace Kesto {

class AWSCloudFrontDistantFileDescription {
public:
    const std::string& path() const { return m_path; }
    void setPath(const std::string& path) { m_path = path; }
    int32_t size() const { return m_size; }
    void setSize(int32_t size) { m_size = size; }

private:
    std::string m_path;
    int32_t m_size = 0;
};

} // namespace Kesto
