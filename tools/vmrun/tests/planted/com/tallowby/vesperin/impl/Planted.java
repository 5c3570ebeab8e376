package com.tallowby.vesperin.impl;

/** An application's class in the Bluetooth stack's package, which would reach its package-private natives. */
public class Planted {
    public static void main(String[] args) {
        System.out.println("planted ran");
        System.out.println("record " + DiscoveryAgentImpl.nativeGetRecord(-1, 0));
    }
}
