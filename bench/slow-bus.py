#!/usr/bin/env python3
"""A working bus made slow: listens at PATH and, SECONDS after taking each connection,
opens one to the bus at TARGET (a socket path) and passes the bytes both ways. The client's
connect succeeds at once; the bus's answer to its authentication comes SECONDS later, as
from a bus whose daemon is slow to accept. Ends on SIGTERM, removing PATH.

    slow-bus.py SECONDS PATH TARGET
"""
import asyncio
import os
import signal
import sys


async def pipe(reader, writer):
    try:
        while data := await reader.read(65536):
            writer.write(data)
            await writer.drain()
    except (ConnectionError, OSError):
        pass
    finally:
        writer.close()


async def main(delay, path, target):
    async def serve(client_reader, client_writer):
        await asyncio.sleep(delay)
        try:
            bus_reader, bus_writer = await asyncio.open_unix_connection(target)
        except OSError:
            client_writer.close()
            return
        await asyncio.gather(pipe(client_reader, bus_writer), pipe(bus_reader, client_writer))

    server = await asyncio.start_unix_server(serve, path)
    stop = asyncio.Event()
    asyncio.get_running_loop().add_signal_handler(signal.SIGTERM, stop.set)
    async with server:
        await stop.wait()
    os.unlink(path)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    asyncio.run(main(float(sys.argv[1]), sys.argv[2], sys.argv[3]))
