#include "persistence/PCC/CCatalogNode.h"

namespace PCC {

CCatalogNode::~CCatalogNode() = default;

}  // namespace PCC
