# A client of btsim made with Python's own XML-RPC library, so that the simulator's
# answers are read by a parser other than the emulator's: prints one line per answer.
import sys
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
print("shutdown", call("dovra/DeviceManager.shutdown"))
try:
    call(local + ".getFriendlyName")
except xmlrpc.client.Fault as fault:
    print("after shutdown", fault.faultCode, fault.faultString)
