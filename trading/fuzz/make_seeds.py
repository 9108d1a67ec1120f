#!/usr/bin/env python3
"""Writes the seed inputs of the trading fuzz targets (run from anywhere).

Each input starts with 12 bytes that shape the call record (count, start
selector, mode byte, label selector, first bar time, bar step), then holds
an account file (trading_account_fuzz) or a trade log (trading_trade_log_fuzz;
there the mode byte's top bit selects minute bars instead of day bars).
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
DAY = 86400
T0 = 1704153600  # 2024-01-02 00:00 UTC, the stamp of that day's bar


def head(count, start_sel, mode, label_sel, first, step):
    return struct.pack('<BBBBii', count, start_sel, mode, label_sel, first, step)


def entry(code, kind, t, price=10.0, amount=100.0, rate=0.01):
    return b'\0\0' + code.ljust(10, b'\0')[:10] + struct.pack('<iiddd', kind, t, price, amount, rate)


def write(target, name, data):
    folder = os.path.join(HERE, 'corpus', target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


header = b'\0' * 520
write('trading_account_fuzz', 'day_entries',
      head(10, 2, 0, 0, T0, DAY) + header +
      b''.join(entry(b'600000', 2 + i % 2, T0 + i * DAY + 7200) for i in range(8)))
write('trading_account_fuzz', 'minutes',
      head(30, 2, 1, 0, T0 + 34200, 60) + header +
      b''.join(entry(b'600000', 2 + i % 2, T0 + 34200 - 28800 + 60 * i) for i in range(6)))
write('trading_account_fuzz', 'partial_entry',
      head(3, 5, 2, 2, T0, DAY) + header + entry(b'60000', 2, T0) + b'\x01' * 20)
write('trading_account_fuzz', 'short_header', head(1, 1, 3, 1, T0, 0) + b'\0' * 300)

log_head = '时间,动作,价格,数量,代码\r\n'.encode('gbk')
deals = [
    '2024-01-02 09:30,开多,10,1,600000',
    '2024-01-03,平空,12.5,2,600000',
    '2024-01-04 10:15:30,开空,3,3,600000',
    '2024-01-05,,5,4,600000',
    '2024-01-06,买入,6,5,6000001',
    '2099-01-01 00:00,平多,1,1,600000',
]
write('trading_trade_log_fuzz', 'deals',
      head(8, 2, 0, 0, T0, DAY) + log_head + '\r\n'.join(deals).encode('gbk') + b'\r\n')
write('trading_trade_log_fuzz', 'mode1_long_line',
      head(5, 6, 1, 0, T0, DAY) + log_head + b'x' * 299 + '2024-01-03,平多,1,2,600000\n'.encode('gbk'))
write('trading_trade_log_fuzz', 'long_code',
      head(2, 1, 2, 3, T0, -DAY) + b'h\n' + '2024-01-03,开多,1,2,'.encode('gbk') + '股'.encode('gbk') * 20)
write('trading_trade_log_fuzz', 'date_forms',
      head(6, 2, 0, 0, T0, DAY) + log_head + '\r\n'.join([
          '2024/01/03 10:00,开多,1,1,600000',
          '20240104 14:30:05,平多,2,2,600000',
          '2024/1/5,开空,3,3,600000',
          '2024-02-30,平空,4,4,600000',
          '2024-01-05 24:00,开多,5,5,600000',
          '2024-01/05,开多,6,6,600000',
          '202401051,开多,7,7,600000',
      ]).encode('gbk') + b'\r\n')
write('trading_trade_log_fuzz', 'week_bars',
      head(6, 0, 1, 0, T0 + 3 * DAY, 7 * DAY) + log_head + '\n'.join([
          '2024-01-02 10:00,开多,1,1,600000',
          '2024-01-13,平多,2,2,600000',
          '2024-02-10 09:00:00,开空,3,3,600000',
      ]).encode('gbk'))
write('trading_trade_log_fuzz', 'minute_bars',
      head(30, 2, 0x80, 0, T0 + 34200, 60) + log_head + '\n'.join([
          '2024-01-02 09:31,开多,1,1,600000',
          '2024/01/02 09:45:30,平多,2,2,600000',
          '20240102 17:00,开空,3,3,600000',
      ]).encode('gbk'))
