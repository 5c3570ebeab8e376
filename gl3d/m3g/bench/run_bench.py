"""Runs the benchmark under vmrun and adds the process's CPU time against the wall
clock: Mesa's llvmpipe draws on threads of its own, so the share can pass 100%."""
import resource
import subprocess
import sys
import time

start = time.monotonic()
subprocess.run(sys.argv[1:], check=True)
wall = time.monotonic() - start
used = resource.getrusage(resource.RUSAGE_CHILDREN)
cpu = used.ru_utime + used.ru_stime
print("CPU %.1f s (user %.1f s, system %.1f s) in %.1f s: %.0f%% of one core" %
      (cpu, used.ru_utime, used.ru_stime, wall, 100 * cpu / wall))
