package com.nuvix.ui;

/** An application's class in a package of the handset's library. */
public class Planted {
    public static void main(String[] args) {
        System.out.println("planted ran");
    }
}
