// A part's keyed parameter list: nodes {key, next, data...} in console memory, singly linked
// from the part. The drawing reads the nodes of keys 1 and 2 as pass parameters.
#include "class/c_model_ops_words.h"
#include "diag/dbg_output.h"

using namespace model_ops;

ModelPartNode* model_part_list_find(const ModelPart* part, uint32_t key) {
  if (part == nullptr) return nullptr;
  for (uint32_t n = part->keyed_list; n != 0;) {
    ModelPartNode* node = at<ModelPartNode>(n);
    if (node->key == key) return node;
    n = node->next;
  }
  return nullptr;
}

void model_part_list_append(ModelPart* part, ModelPartNode* node, uint32_t key) {
  if (part == nullptr || node == nullptr) {
    DbgReportOnce(kModule, kLineBadList);
    return;
  }
  const uint32_t addr = emu::to_addr(node);
  uint32_t* link = &part->keyed_list;
  while (*link != 0) {
    // A node appended twice would close the list into a ring that no walk leaves.
    if (*link == addr) {
      DbgReportOnce(kModule, kLineBadList);
      return;
    }
    link = &at<ModelPartNode>(*link)->next;
  }
  node->key = key;
  node->next = 0;
  *link = addr;
}

void model_part_list_remove(ModelPart* part, uint32_t key, ModelPartNode* node) {
  if (part == nullptr) return;
  const uint32_t only = node != nullptr ? emu::to_addr(node) : 0;
  uint32_t* link = &part->keyed_list;
  while (*link != 0) {
    ModelPartNode* n = at<ModelPartNode>(*link);
    if (n->key == key && (only == 0 || *link == only))
      *link = n->next;
    else
      link = &n->next;
  }
}
