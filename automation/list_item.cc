#include "automation/list_item.h"

#include <cstring>

namespace vx {
namespace {

// Places fields one after the other, each at the next multiple of its
// alignment (its own size, as the C layout of these types gives), and
// rounds the record up to its widest field.
class Placer {
 public:
  size_t put(size_t bytes) {
    at_ = (at_ + bytes - 1) / bytes * bytes;
    size_t offset = at_;
    at_ += bytes;
    if (bytes > align_) align_ = bytes;
    return offset;
  }
  size_t size() const { return (at_ + align_ - 1) / align_ * align_; }

 private:
  size_t at_ = 0;
  size_t align_ = 1;
};

void put_le(unsigned char* out, size_t offset, uint64_t value, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) out[offset + i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace

ListItemLayout list_item_layout(size_t pointer_bytes) {
  ListItemLayout l{};
  if (pointer_bytes != 4 && pointer_bytes != 8) return l;
  const size_t i = 4, p = pointer_bytes;  // UINT and int; pointers and LPARAM
  Placer at;
  l.pointer_bytes = p;
  l.mask = at.put(i);
  l.item = at.put(i);
  l.sub_item = at.put(i);
  l.state = at.put(i);
  l.state_mask = at.put(i);
  l.text = at.put(p);
  l.text_max = at.put(i);
  l.image = at.put(i);
  l.param = at.put(p);
  l.indent = at.put(i);
  l.group_id = at.put(i);
  l.columns = at.put(i);
  l.column_list = at.put(p);
  l.column_formats = at.put(p);
  l.group = at.put(i);
  l.size = at.size();
  return l;
}

size_t lay_text_request(const ListItemLayout& layout, int32_t column, uint64_t text_address,
                        int32_t text_cap, unsigned char* out) {
  if (layout.size == 0 || layout.size > kListItemMaxBytes) return 0;
  if (layout.pointer_bytes == 4 && text_address > UINT32_MAX) return 0;
  std::memset(out, 0, layout.size);
  put_le(out, layout.sub_item, static_cast<uint32_t>(column), 4);
  put_le(out, layout.text, text_address, layout.pointer_bytes);
  put_le(out, layout.text_max, static_cast<uint32_t>(text_cap), 4);
  return layout.size;
}

size_t list_process_pointer_bytes(bool this_is_64_bit, bool this_is_wow64, bool list_is_wow64) {
  if (list_is_wow64) return 4;
  return this_is_64_bit || this_is_wow64 ? 8 : 4;
}

}  // namespace vx
