// The list-view item record (LVITEMA) laid out as the common controls of
// another process read it. Plain code.
//
// A list view of another process is asked for a cell's text through a
// record placed inside that process, so the record must have the layout of
// that process, not of the caller: the shipped 32-bit DLL reads the 32-bit
// host's lists, a 64-bit build reads 64-bit lists. The two layouts differ
// in the width of the pointer fields (pszText, lParam, puColumns,
// piColFmt) and the padding before them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vx {

// Offsets of the fields of LVITEMA (every field Windows defines from Vista
// on) and the record's size, for a process whose pointers are
// pointer_bytes wide.
struct ListItemLayout {
  size_t pointer_bytes;
  size_t mask, item, sub_item, state, state_mask, text, text_max, image, param, indent,
      group_id, columns, column_list, column_formats, group;
  size_t size;
};

// The largest record of the layouts below (the 64-bit one).
constexpr size_t kListItemMaxBytes = 88;

// The layout for pointer_bytes 4 or 8; for any other width every field
// and the size are 0.
ListItemLayout list_item_layout(size_t pointer_bytes);

// Lays a text request (LVM_GETITEMTEXTA) into out, layout.size bytes:
// every field 0 except iSubItem (column), pszText (the address of the text
// buffer in the list's process) and cchTextMax (its capacity), little
// endian. Returns the record's size; 0, with out untouched, when the
// layout is not a valid one or the address does not fit its pointers.
size_t lay_text_request(const ListItemLayout& layout, int32_t column, uint64_t text_address,
                        int32_t text_cap, unsigned char* out);

// The pointer width of the list's process, from what is known of the two
// processes: whether this code is 64-bit, and whether this process and the
// list's process each run as 32-bit processes on 64-bit Windows (WoW64). A
// WoW64 process is 32-bit; otherwise the list's process is as wide as the
// system, which is 64-bit when this code is 64-bit or runs under WoW64.
size_t list_process_pointer_bytes(bool this_is_64_bit, bool this_is_wow64, bool list_is_wow64);

}  // namespace vx
