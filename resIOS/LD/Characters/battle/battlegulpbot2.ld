{
    "GD": "battlegulpbot2"
}
