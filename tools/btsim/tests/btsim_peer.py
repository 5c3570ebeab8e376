# A client of btsim made with Python's own XML-RPC library, so that the simulator's
# answers are read by a parser other than the emulator's: prints one line per answer.
import sys
import time
import xmlrpc.client

port = int(sys.argv[1])
bootstrap = xmlrpc.client.ServerProxy("http://127.0.0.1:%d/RPC2" % port)
session_port = bootstrap.DiscoveryService.launchSurrogateVStack("Py & Co")
print("session port", session_port > 0 and session_port != port)
session = xmlrpc.client.ServerProxy("http://127.0.0.1:%d/RPC2" % session_port)


def call(name, *args):
    return getattr(session, name)(*args)


local = call("javax/bluetooth/LocalDevice.getLocalDevice")
print("name", call(local + ".getFriendlyName"))
print("address", call(local + ".getBluetoothAddress"))
print("class", sorted(call(local + ".getDeviceClass").items()))
print("set 0x9E8B33", call(local + ".setDiscoverable", 0x9E8B33))
print("set 5", call(local + ".setDiscoverable", 5))
print("discoverable", hex(call(local + ".getDiscoverable")))
print("agent", call(local + ".getDiscoveryAgent") != local)
print("remote name", call("dovra/DeviceManager.getRemoteFriendlyName", "0b0d5e100001", False))
print("preknown", call("dovra/DeviceManager.getPreknownDeviceCount"), call("dovra/DeviceManager.getPreknownDevices"))
for method, args in (("dovra/DeviceManager.getRemoteFriendlyName", ("000000000000", True)),
                     ("dovra/ServiceDiscovery.frob", ()),
                     (local + ".getFriendlyName", ())):
    try:
        call(method, *args)
        print(method, "answered")
    except xmlrpc.client.Fault as fault:
        print("fault", fault.faultCode, fault.faultString)
# A service record as the emulators serialize it: a sequence of (U_INT_2 attribute id,
# value) pairs; here the class list {UUID 0x1101}, the name "Echo" and 0x0200 = 7.
record = bytes([0x35, 0x17,
                0x09, 0x00, 0x01, 0x35, 0x03, 0x19, 0x11, 0x01,
                0x09, 0x01, 0x00, 0x25, 0x04]) + b"Echo" + bytes([0x09, 0x02, 0x00, 0x09, 0x00, 0x07])
handle = call("dovra/ServiceDatabase.registerRecord", xmlrpc.client.Binary(record))
print("registered", handle > 0)
address = call(local + ".getBluetoothAddress")
# Found by a search for its UUID, as another device finds it; then read back.
call("dovra/ServiceDiscovery.searchServices", address, [], ["00001101" + "00001000800000805F9B34FB"], "py-search")
found = []
for _ in range(100):
    event = call("py-search.getNextEvent")
    if event[0] == 3:
        found = event[1]
    if event[0] == 2:
        break
    time.sleep(0.05)
print("found", len(found))
print("ids", call(found[0] + ".getAttributeIDs"))
print("name", sorted(call(found[0] + ".getAttributeValue", 0x0100).items()))
print("0x0200", sorted(call(found[0] + ".getAttributeValue", 0x0200).items()))
print("shutdown", call("dovra/DeviceManager.shutdown"))
try:
    call(local + ".getFriendlyName")
except xmlrpc.client.Fault as fault:
    print("after shutdown", fault.faultCode, fault.faultString)
