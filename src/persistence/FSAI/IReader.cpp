#include "persistence/FSAI/IReader.h"

namespace FSAI {

IReader::~IReader() = default;

}  // namespace FSAI
